#include "context/Process.h"

#include <windows.h>

#include <vector>

#include "RiRavLib/Console.h"
#include "RiRavLib/Exceptions.h"
#include "RiRavLib/RunLog.h"
#include "RiRavLib/WinError.h"
#include "context/ExitCodes.h"
#include "context/OutputLines.h"

namespace {

// With a log, what the started programs print must reach it in order with
// the run's own lines, so it comes through this process: their standard
// output is a pipe that is read while they run, each line passed on to the
// console and the log as it comes. Without a log (or without inherited
// handles, which the pipe needs) they share this process's output, as they
// always have.
class OutputRelay {
public:
    explicit OutputRelay(bool inheritHandles)
    {
        if (!inheritHandles || !RunLogIsOpen())
            return;
        SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
        if (!CreatePipe(&m_read, &m_write, &inheritable, 0))
            throw InstallError("CreatePipe() failed: " + DescribeWindowsError(GetLastError()));
        SetHandleInformation(m_read, HANDLE_FLAG_INHERIT, 0);
    }

    ~OutputRelay()
    {
        try {
            Finish();
        } catch (...) {
        }
        if (m_write)
            CloseHandle(m_write);
        if (m_read)
            CloseHandle(m_read);
    }

    OutputRelay(const OutputRelay&) = delete;
    OutputRelay& operator=(const OutputRelay&) = delete;

    void Prepare(STARTUPINFOA& startup) const
    {
        if (!m_write)
            return;
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = m_write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }

    // Only the started program, and what it starts in turn, holds the
    // writing end from now on.
    void Started()
    {
        if (m_write)
            CloseHandle(m_write);
        m_write = nullptr;
    }

    // WaitForSingleObject, relaying meanwhile. An anonymous pipe cannot be
    // waited for, so it is looked at every few milliseconds.
    DWORD Wait(HANDLE object, DWORD timeout)
    {
        if (!m_read)
            return WaitForSingleObject(object, timeout);
        const DWORD start = GetTickCount();
        for (;;) {
            DWORD slice = kPumpInterval;
            if (timeout != INFINITE) {
                const DWORD elapsed = GetTickCount() - start;
                slice = elapsed >= timeout ? 0 : (timeout - elapsed < slice ? timeout - elapsed : slice);
            }
            const DWORD result = WaitForSingleObject(object, slice);
            Pump();
            if (result != WAIT_TIMEOUT || (timeout != INFINITE && GetTickCount() - start >= timeout))
                return result;
        }
    }

    // What the programs have written up to now, their last line without a
    // line end included: for when they are done.
    void Finish()
    {
        Pump();
        std::string rest;
        if (m_lines.TakeRest(rest))
            RelayedConsoleLine(rest);
    }

private:
    static constexpr DWORD kPumpInterval = 20;

    void Pump()
    {
        if (!m_read)
            return;
        char buffer[4096];
        for (;;) {
            DWORD available = 0, got = 0;
            if (!PeekNamedPipe(m_read, nullptr, 0, nullptr, &available, nullptr) || available == 0)
                return;
            if (!ReadFile(m_read, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr) ||
                got == 0)
                return;
            for (const std::string& line : m_lines.Add(buffer, got))
                RelayedConsoleLine(line);
        }
    }

    HANDLE m_read = nullptr;
    HANDLE m_write = nullptr;
    OutputLines m_lines;
};

// CreateProcessA may write into the command line: it gets a copy.
PROCESS_INFORMATION StartProcess(const std::string& commandLine, bool inheritHandles, bool detached,
                                 OutputRelay& relay)
{
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    relay.Prepare(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                        detached ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup, &process)) {
        throw InstallError("CreateProcess() failed: " + DescribeWindowsError(GetLastError()));
    }
    relay.Started();
    return process;
}

// Waits for the process without a time limit; closes its handles.
unsigned long WaitForExit(PROCESS_INFORMATION& process, OutputRelay& relay)
{
    relay.Wait(process.hProcess, INFINITE);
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
    OutputRelay relay(inheritHandles);
    PROCESS_INFORMATION process = StartProcess(commandLine, inheritHandles, detached, relay);
    const unsigned long exitCode = WaitForExit(process, relay);
    relay.Finish();
    return exitCode;
}

unsigned long RunUninstallerAndWait(const std::string& commandLine)
{
    OutputRelay relay(true);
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
                     true, false, relay);
    CloseHandle(aliveWrite.h);
    aliveWrite.h = nullptr;
    const unsigned long exitCode = WaitForExit(process, relay);
    if (exitCode != UninstallResultPending)
        return exitCode;

    for (;;) {
        if (relay.Wait(done.h, 200) == WAIT_OBJECT_0)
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
