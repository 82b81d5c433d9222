// SteerableUninstaller: an uninstaller for tests of the installer's removal
// of an existing site. It removes nothing; it appends its command line to the
// file named by VANTREL_TEST_UNINSTALLER_LOG (when set) and reports the
// result it is told:
//   VANTREL_TEST_UNINSTALLER_EXIT=<n>     exits with n (default 0);
//   VANTREL_TEST_UNINSTALLER_HANDOFF=<n>  hands off as a relaunching
//       uninstaller does: starts a copy of itself that inherits the section
//       and event named by -result= and -done=, and exits 1 at once; the
//       copy waits a little, writes n as a 32-bit value into the section and
//       then signals the event. The wait makes an installer that reads the
//       section before the event is signalled see the old value.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Environment(const char* name)
{
    char value[1024];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// The hexadecimal value of " -<name>=" on the command line; 0 when absent.
unsigned long long HexOption(const char* commandLine, const char* name)
{
    const std::string key = std::string(" -") + name + "=";
    const char* at = std::strstr(commandLine, key.c_str());
    return at ? std::strtoull(at + key.size(), nullptr, 16) : 0;
}

int Deliver(unsigned long result, HANDLE section, HANDLE done)
{
    Sleep(500);
    void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
    if (!view)
        return 2;
    *static_cast<volatile DWORD*>(view) = result;
    UnmapViewOfFile(view);
    return SetEvent(done) ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--deliver") == 0) {
        return Deliver(std::strtoul(argv[2], nullptr, 10),
                       reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::strtoull(argv[3], nullptr, 16))),
                       reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::strtoull(argv[4], nullptr, 16))));
    }

    const char* commandLine = GetCommandLineA();
    const std::string log = Environment("VANTREL_TEST_UNINSTALLER_LOG");
    if (!log.empty()) {
        if (std::FILE* f = std::fopen(log.c_str(), "ab")) {
            std::fprintf(f, "%s\n", commandLine);
            std::fclose(f);
        }
    }

    const std::string handoff = Environment("VANTREL_TEST_UNINSTALLER_HANDOFF");
    if (!handoff.empty()) {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, sizeof self);
        char copyLine[MAX_PATH + 100];
        std::snprintf(copyLine, sizeof copyLine, "\"%s\" --deliver %s %llx %llx", self, handoff.c_str(),
                      HexOption(commandLine, "result"), HexOption(commandLine, "done"));
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(nullptr, copyLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 4;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return 1;
    }
    return std::atoi(Environment("VANTREL_TEST_UNINSTALLER_EXIT").c_str());
}
