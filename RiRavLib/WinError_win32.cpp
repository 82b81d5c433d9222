/*
 * Asks the system message table for a code's text through FormatMessageA, found at run time, in
 * the system default language. It falls back to BuiltinErrorText when the call gives nothing or
 * the copy fails. The thread's last error is saved before the call and set again after it.
 */
#include "RiRavLib/WinError.h"

#include "RiRavLib/Assert.h"

#include <windows.h>

#include <new>

std::string WinErrorMessage(unsigned long code)
{
    // Resolved at run time so that the library has no import of its own for it.
    typedef DWORD(WINAPI * FormatMessageAFn)(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, va_list*);
    FormatMessageAFn formatMessage = reinterpret_cast<FormatMessageAFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "FormatMessageA")));
    RIRAV_ASSERT(formatMessage, "RiRavLib/WinError");

    // Callers describe an error and may still read it afterwards.
    DWORD lastError = GetLastError();

    char* buffer = nullptr;
    DWORD length = formatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                     FORMAT_MESSAGE_FROM_SYSTEM,
                                 nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT),
                                 reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text;
    bool haveText = false;
    // The system allocated buffer, so it is freed with LocalFree whether or not the copy
    // succeeded; a bad_alloc while copying leaves haveText false and falls to the built-in text.
    if (length != 0 && buffer != nullptr) {
        try {
            text.assign(buffer, length);
            StripTrailingLineBreaks(text);
            haveText = true;
        } catch (const std::bad_alloc&) {
            text.clear();
        }
    }
    if (buffer != nullptr)
        LocalFree(buffer);
    SetLastError(lastError);

    if (haveText)
        return text;
    return BuiltinErrorText(code);
}
