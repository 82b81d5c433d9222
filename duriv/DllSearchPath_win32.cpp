/*
 * Narrows the process-wide library search once and loads single libraries by full path. Both try
 * the newer restricting flags first and fall back where the system lacks them.
 */
#include "duriv/DllSearchPath.h"

#include <windows.h>

namespace {

// Not in every SDK's headers of the oldest systems' era.
const DWORD kLoadLibrarySearchDllLoadDir = 0x00000100;
const DWORD kLoadLibrarySearchSystem32 = 0x00000800;

}  // namespace

bool RestrictDllSearchToSystemDirectory()
{
    // kernel32 is mapped into every process before the program's code runs.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel)
        return false;
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    // Only this path returns true; the fallback below narrows the search but still reports false.
    if (setDefault && setDefault(kLoadLibrarySearchSystem32))
        return true;
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCSTR);
    auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (setDirectory)
        setDirectory("");
    return false;
}

HMODULE LoadLibraryByPath(const char* path)
{
    HMODULE module = LoadLibraryExA(path, nullptr, kLoadLibrarySearchDllLoadDir | kLoadLibrarySearchSystem32);
    // A system without these flags rejects them with ERROR_INVALID_PARAMETER. Any other failure,
    // such as a missing file, is returned as it is.
    if (module || GetLastError() != ERROR_INVALID_PARAMETER)
        return module;
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
