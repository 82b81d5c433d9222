#include "context/Process.h"

#include <windows.h>

#include <vector>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"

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
