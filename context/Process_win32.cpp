#include "context/Process.h"

#include <windows.h>

#include <vector>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"

unsigned long RunProcessAndWait(const std::string& commandLine, bool inheritHandles, bool detached)
{
    // CreateProcessA may write into the command line: give it a copy.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                        detached ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup, &process)) {
        throw InstallError("CreateProcess() failed: " + DescribeWindowsError(GetLastError()));
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.hProcess, &exitCode) || exitCode == STILL_ACTIVE) {
        TerminateProcess(process.hProcess, 0);
        exitCode = STILL_ACTIVE;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

namespace {

// A handle closed on every path.
struct OwnedHandle {
    HANDLE h = nullptr;
    ~OwnedHandle()
    {
        if (h)
            CloseHandle(h);
    }
};

struct MappedView {
    void* p = nullptr;
    ~MappedView()
    {
        if (p)
            UnmapViewOfFile(p);
    }
};

}  // namespace

unsigned long RunUninstallerAndWait(const std::string& commandLine)
{
    // Both objects are inherited: a relaunched uninstaller finds them by the
    // handle values on its command line.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};

    OwnedHandle section;
    section.h = CreateFileMappingA(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE, 0, sizeof(DWORD), nullptr);
    if (!section.h)
        throw InstallError("CreateFileMapping() failed: " + DescribeWindowsError(GetLastError()));

    MappedView view;
    view.p = MapViewOfFile(section.h, FILE_MAP_READ, 0, 0, sizeof(DWORD));
    if (!view.p)
        throw InstallError("MapViewOfFile() failed: " + DescribeWindowsError(GetLastError()));

    OwnedHandle done;
    done.h = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
    if (!done.h)
        throw InstallError("CreateEvent() failed: " + DescribeWindowsError(GetLastError()));

    const unsigned long exitCode = RunProcessAndWait(
        UninstallerCommandLine(commandLine, reinterpret_cast<std::uintptr_t>(section.h),
                               reinterpret_cast<std::uintptr_t>(done.h)),
        true, false);
    if (exitCode != UninstallResultPending)
        return exitCode;
    WaitForSingleObject(done.h, INFINITE);
    return *static_cast<const volatile DWORD*>(view.p);
}
