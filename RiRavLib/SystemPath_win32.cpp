#include "RiRavLib/SystemPath.h"

#include <windows.h>

namespace {

// Calls fill(buffer, capacity), which returns the length written or, when
// the buffer is too small, the capacity it needs (with or without the
// terminator, as the call has it); empty when it returns 0.
template <class Fill>
std::wstring GrowingCall(Fill fill)
{
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD n = fill(&buffer[0], static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return std::wstring();
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.assign(static_cast<size_t>(n) + 1, L'\0');
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return std::wstring();
}

std::optional<std::wstring> ShortNameOf(const std::wstring& path)
{
    const std::wstring shortPath = GrowingCall(
        [&](wchar_t* buffer, DWORD capacity) { return GetShortPathNameW(path.c_str(), buffer, capacity); });
    if (shortPath.empty())
        return std::nullopt;
    const size_t separator = shortPath.find_last_of(L"\\/");
    return separator == std::wstring::npos ? shortPath : shortPath.substr(separator + 1);
}

}  // namespace

std::optional<std::string> SpellableSystemPath(const std::wstring& path)
{
    return SpellablePath(path, &ShortNameOf);
}

std::string AnsiSystemPath(const std::wstring& path, const std::string& what, const std::string& remedy)
{
    std::optional<std::string> ansi = SpellableSystemPath(path);
    if (!ansi)
        throw UnspellablePath(what, path, remedy);
    return *ansi;
}

std::wstring WideModuleFileName(HMODULE module)
{
    // A name that does not fit comes back cut, with the buffer's size (and,
    // on older systems, no terminator and no error).
    for (DWORD capacity = MAX_PATH + 1; capacity <= 32768; capacity *= 2) {
        std::wstring buffer(capacity, L'\0');
        const DWORD n = GetModuleFileNameW(module, &buffer[0], capacity);
        if (n == 0)
            return std::wstring();
        if (n < capacity) {
            buffer.resize(n);
            return buffer;
        }
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return std::wstring();
}

std::wstring WideTemporaryFolder()
{
    return GrowingCall([](wchar_t* buffer, DWORD capacity) { return GetTempPathW(capacity, buffer); });
}

std::wstring WideFullPath(const std::wstring& path)
{
    return GrowingCall([&](wchar_t* buffer, DWORD capacity) {
        return GetFullPathNameW(path.c_str(), capacity, buffer, nullptr);
    });
}

bool SystemDirectoryPath(std::string& directory)
{
    const std::wstring wide =
        GrowingCall([](wchar_t* buffer, DWORD capacity) { return GetSystemDirectoryW(buffer, capacity); });
    if (wide.empty())
        return false;
    std::optional<std::string> ansi = SpellableSystemPath(wide);
    if (!ansi) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    directory = *ansi;
    return true;
}
