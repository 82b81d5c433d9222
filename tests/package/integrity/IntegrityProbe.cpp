// A program that checks itself the way the installer does at start-up, for
// the integrity tests: exit 0 and "integrity verified" when its file is
// intact, else whatever CheckInstallerIntegrity ends it with. The argument
// "interactive" makes the check show its message box as well.
#include "context/InstallParams.h"
#include "package/IntegrityCheck.h"
#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"

#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    InstallParams params;
    params.interactive = argc > 1 && std::strcmp(argv[1], "interactive") == 0;
    try {
        CheckInstallerIntegrity(params);
        ConsoleLine("integrity verified");
        return 0;
    } catch (const SilentExit& e) {
        return e.exitCode;
    } catch (const std::exception& e) {
        ConsoleLine(std::string("std::exception caught: ") + e.what());
        return 150;
    }
}
