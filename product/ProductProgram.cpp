// Stand-in for each of the product's programs (server, control panel,
// settings editor): records its command line and succeeds.
//
// For tests of the installer's failure paths, the server's install command
// ("-install") can be steered through the environment, which the installer
// passes on to it:
//   VANTREL_SAMPLE_INSTALL_READY  name of an event to signal once started;
//   VANTREL_SAMPLE_INSTALL_GATE   name of an event to wait for (at most 60 s)
//                                 before exiting;
//   VANTREL_SAMPLE_INSTALL_EXIT   exit code to end with (default 0).
#include "product/StartLog.h"

#include <cstdlib>
#include <cstring>

namespace {

bool HasArgument(int argc, char** argv, const char* wanted)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], wanted) == 0)
            return true;
    }
    return false;
}

void SignalEvent(const char* name)
{
    if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(event);
        CloseHandle(event);
    }
}

void WaitForEvent(const char* name)
{
    if (HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, name)) {
        WaitForSingleObject(event, 60000);
        CloseHandle(event);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    RecordStart(nullptr, GetCommandLineA());
    if (!HasArgument(argc, argv, "-install"))
        return 0;
    if (const char* ready = std::getenv("VANTREL_SAMPLE_INSTALL_READY"))
        SignalEvent(ready);
    if (const char* gate = std::getenv("VANTREL_SAMPLE_INSTALL_GATE"))
        WaitForEvent(gate);
    const char* exitCode = std::getenv("VANTREL_SAMPLE_INSTALL_EXIT");
    return exitCode ? std::atoi(exitCode) : 0;
}
