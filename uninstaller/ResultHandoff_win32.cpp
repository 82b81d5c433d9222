/*
 * Creates, or adopts, the section-and-event pair through which a relaunched uninstaller hands its
 * result back. The owning constructor makes both handles inheritable and seeds the section with
 * kNoUninstallResult, and CommandLine passes their values on to the child. The child writes the
 * result with Deliver, which then signals the event. The waiting process calls Await and reads the
 * section only once the event fires.
 */
#include "uninstaller/ResultHandoff.h"

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/WinError.h"
#include "context/Process.h"

#include <cstdint>
#include <string>

ResultHandoff::ResultHandoff() : m_owned(true)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    // Unnamed, page-file backed, and exactly 4 bytes, enough for one DWORD result.
    m_section = CreateFileMappingA(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE, 0, 4, nullptr);
    if (!m_section)
        throw InstallError("CreateFileMapping() failed: " + DescribeWindowsError(GetLastError()));
    // Manual-reset and initially unsignalled, so the event stays set for any later wait once
    // Deliver signals it.
    m_event = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
    if (!m_event) {
        const DWORD error = GetLastError();
        CloseHandle(m_section);
        throw InstallError("CreateEvent() failed: " + DescribeWindowsError(error));
    }
    // A section nobody writes must not read as a result of 0, success.
    if (void* view = MapViewOfFile(m_section, FILE_MAP_WRITE, 0, 0, 4)) {
        const DWORD none = kNoUninstallResult;
        CopyMemory(view, &none, sizeof none);
        UnmapViewOfFile(view);
    } else {
        const DWORD error = GetLastError();
        CloseHandle(m_event);
        CloseHandle(m_section);
        throw InstallError("MapViewOfFile() failed: " + DescribeWindowsError(error));
    }
}

// m_owned stays false, so the destructor leaves the inherited handles open.
ResultHandoff::ResultHandoff(HANDLE section, HANDLE event) : m_section(section), m_event(event) {}

ResultHandoff::~ResultHandoff()
{
    if (!m_owned)
        return;
    CloseHandle(m_event);
    CloseHandle(m_section);
}

std::string ResultHandoff::CommandLine(const std::string& base) const
{
    return UninstallerCommandLine(base, reinterpret_cast<std::uintptr_t>(m_section),
                                  reinterpret_cast<std::uintptr_t>(m_event));
}

bool ResultHandoff::Deliver(unsigned long result)
{
    bool written = false;
    if (void* view = MapViewOfFile(m_section, FILE_MAP_WRITE, 0, 0, 4)) {
        const DWORD value = result;
        CopyMemory(view, &value, sizeof value);
        UnmapViewOfFile(view);
        written = true;
    }
    // Signals even when the write failed, so the waiter still wakes; the section then still holds
    // kNoUninstallResult and Await throws.
    SetEvent(m_event);
    return written;
}

unsigned long ResultHandoff::Await(HANDLE process)
{
    HANDLE both[2] = {m_event, process};
    // The event comes first because, when both objects are signalled, the lowest index is
    // reported, so a result delivered just before exit still wins.
    const DWORD signalled = WaitForMultipleObjects(2, both, FALSE, INFINITE);
    if (signalled == WAIT_OBJECT_0) {
        DWORD value = kNoUninstallResult;
        if (const void* view = MapViewOfFile(m_section, FILE_MAP_READ, 0, 0, 4)) {
            CopyMemory(&value, view, sizeof value);
            UnmapViewOfFile(view);
        }
        if (value == kNoUninstallResult)
            throw InstallError("the relaunched copy signalled its end without writing a result");
        return value;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    throw InstallError("the relaunched copy ended without reporting a result (exit code " + std::to_string(code) +
                       ")");
}

bool ParseHandleValue(const std::string& text, HANDLE& handle)
{
    // Eight digits at most keep the value within 32 bits.
    if (text.empty() || text.size() > 8)
        return false;
    unsigned long value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // For example, "1a2b" gives 1, then 26, then 418, then 6699.
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    handle = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(value));
    // A zero value is refused, since no valid handle is zero.
    return value != 0;
}
