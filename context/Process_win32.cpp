#include "context/Process.h"

#include <windows.h>

#include <vector>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"

namespace {

// CreateProcessA may write into the command line: it gets a copy.
PROCESS_INFORMATION StartProcess(const std::string& commandLine, bool inheritHandles, bool detached)
{
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                        detached ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup, &process)) {
        throw InstallError("CreateProcess() failed: " + DescribeWindowsError(GetLastError()));
    }
    return process;
}

// Waits for the process without a time limit; closes its handles.
unsigned long WaitForExit(PROCESS_INFORMATION& process)
{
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

unsigned long RunProcessAndWait(const std::string& commandLine, bool inheritHandles, bool detached)
{
    PROCESS_INFORMATION process = StartProcess(commandLine, inheritHandles, detached);
    return WaitForExit(process);
}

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
    view.p = MapViewOfFile(section.h, FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
    if (!view.p)
        throw InstallError("MapViewOfFile() failed: " + DescribeWindowsError(GetLastError()));
    volatile DWORD& result = *static_cast<volatile DWORD*>(view.p);
    result = kNoUninstallResult;

    OwnedHandle done;
    done.h = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
    if (!done.h)
        throw InstallError("CreateEvent() failed: " + DescribeWindowsError(GetLastError()));

    // Only the uninstaller and what it starts hold the writing end; this
    // process keeps the reading end, which nothing else needs.
    OwnedHandle aliveRead, aliveWrite;
    if (!CreatePipe(&aliveRead.h, &aliveWrite.h, &inheritable, 0))
        throw InstallError("CreatePipe() failed: " + DescribeWindowsError(GetLastError()));
    SetHandleInformation(aliveRead.h, HANDLE_FLAG_INHERIT, 0);

    PROCESS_INFORMATION process =
        StartProcess(UninstallerCommandLine(commandLine, reinterpret_cast<std::uintptr_t>(section.h),
                                            reinterpret_cast<std::uintptr_t>(done.h)),
                     true, false);
    CloseHandle(aliveWrite.h);
    aliveWrite.h = nullptr;
    const unsigned long exitCode = WaitForExit(process);
    if (exitCode != UninstallResultPending)
        return exitCode;

    for (;;) {
        if (WaitForSingleObject(done.h, 200) == WAIT_OBJECT_0)
            break;
        DWORD available = 0;
        if (!PeekNamedPipe(aliveRead.h, nullptr, 0, nullptr, &available, nullptr) &&
            GetLastError() == ERROR_BROKEN_PIPE) {
            // The event may have come just before the last process ended.
            if (WaitForSingleObject(done.h, 0) == WAIT_OBJECT_0)
                break;
            throw AException("The uninstaller's relaunched copy ended without reporting a result");
        }
    }
    if (result == kNoUninstallResult)
        throw AException("The uninstaller's relaunched copy signalled its end without writing a result");
    return result;
}
