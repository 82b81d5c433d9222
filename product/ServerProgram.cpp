// Stand-in for the product's server, "Vantrel.exe": records its command line,
// and does for real what the installer relies on:
//   -service       registers the server as a Windows service (SampleService.h);
//   /unregserver   removes that registration;
//   -install       the server's install command; succeeds.
// Each exits with 0 on success; a failed registration exits with the Windows
// error code of the call that failed.
//
// For tests of the installer's failure paths, the environment (which the
// installer passes on) can steer it:
//   VANTREL_SAMPLE_INSTALL_READY  name of an event that -install signals once
//                                 started;
//   VANTREL_SAMPLE_INSTALL_GATE   name of an event -install waits for (at most
//                                 60 s) before exiting;
//   VANTREL_SAMPLE_INSTALL_EXIT   exit code of -install (default 0);
//   VANTREL_SAMPLE_SERVICE_EXIT   when set, -service registers nothing and
//                                 exits with this code;
//   VANTREL_SAMPLE_UNREG_EXIT     when set, /unregserver unregisters nothing
//                                 and exits with this code;
//   VANTREL_SAMPLE_UNREG_READY    name of an event that /unregserver signals
//                                 once started;
//   VANTREL_SAMPLE_UNREG_GATE     name of an event /unregserver waits for (at
//                                 most 60 s) before it unregisters.
#include "product/SampleService.h"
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

int InstallCommand()
{
    char value[256];
    if (ReadEnvironment("VANTREL_SAMPLE_INSTALL_READY", value, sizeof value))
        SignalEvent(value);
    if (ReadEnvironment("VANTREL_SAMPLE_INSTALL_GATE", value, sizeof value))
        WaitForEvent(value);
    return ReadEnvironment("VANTREL_SAMPLE_INSTALL_EXIT", value, sizeof value) ? std::atoi(value) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    RecordStart(nullptr, GetCommandLineA());
    char self[MAX_PATH * 2];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self - 1);
    self[length < sizeof self ? length : sizeof self - 1] = '\0';

    if (HasArgument(argc, argv, "-install"))
        return InstallCommand();
    if (HasArgument(argc, argv, "-service")) {
        char value[32];
        if (ReadEnvironment("VANTREL_SAMPLE_SERVICE_EXIT", value, sizeof value))
            return std::atoi(value);
        return static_cast<int>(RegisterSampleService(self));
    }
    if (HasArgument(argc, argv, "/unregserver")) {
        char value[256];
        if (ReadEnvironment("VANTREL_SAMPLE_UNREG_READY", value, sizeof value))
            SignalEvent(value);
        if (ReadEnvironment("VANTREL_SAMPLE_UNREG_GATE", value, sizeof value))
            WaitForEvent(value);
        if (ReadEnvironment("VANTREL_SAMPLE_UNREG_EXIT", value, sizeof value))
            return std::atoi(value);
        return static_cast<int>(UnregisterSampleService(self));
    }
    return 0;
}
