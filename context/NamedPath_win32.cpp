#include "context/NamedPath.h"

#include "RiRavLib/TextCodec.h"

#include <windows.h>

#include <vector>

namespace {

using GetLongPathNameFn = DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD);

GetLongPathNameFn LongPathFunction()
{
    static const GetLongPathNameFn function =
        reinterpret_cast<GetLongPathNameFn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetLongPathNameW"));
    return function;
}

// The long form of a path that exists; false when it does not.
bool Expand(GetLongPathNameFn getLongPathName, const std::wstring& path, std::wstring& expanded)
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = getLongPathName(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return false;
        if (length < buffer.size()) {
            expanded.assign(buffer.data(), length);
            return true;
        }
        buffer.resize(length + 1);
    }
    return false;
}

}  // namespace

std::wstring LongPathName(const std::wstring& path)
{
    const GetLongPathNameFn getLongPathName = LongPathFunction();
    if (!getLongPathName)
        return path;
    // The longest leading part that exists, then what follows it as written.
    std::wstring head = path;
    std::wstring tail;
    while (!head.empty()) {
        std::wstring expanded;
        if (Expand(getLongPathName, head, expanded))
            return expanded + tail;
        const size_t cut = head.find_last_of(L"\\/");
        // "C:" alone would name the drive's current directory.
        if (cut == std::wstring::npos || (cut == 2 && head[1] == L':'))
            break;
        tail = head.substr(cut) + tail;
        head.erase(cut);
    }
    return path;
}

std::wstring NamedPath(const std::string& ansiPath)
{
    return LongPathName(WideFromAnsi(ansiPath));
}
