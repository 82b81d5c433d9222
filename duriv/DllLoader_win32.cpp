#include "duriv/DllLoader.h"

#include "RiRavLib/Assert.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/WinError.h"

namespace {

// Read the error first: building the text must not disturb it.
[[noreturn]] void ThrowLastError(const std::string& call)
{
    DWORD error = GetLastError();
    throw DllLoader::Err(call + " failed. " + DescribeWindowsError(error));
}

} // namespace

DllLoader::~DllLoader()
{
    free();
}

HMODULE DllLoader::load(const char* name, bool tolerateFailure)
{
    // The reported line numbers are the ones support has always been given
    // for these two checks.
    if (m_hDll)
        AssertionFailed("!m_hDll", "duriv/DllLoader", 7);
    HMODULE module = LoadLibraryA(name);
    if (!module) {
        if (tolerateFailure)
            return nullptr;
        ThrowLastError(std::string("LoadLibrary(") + name + ")");
    }
    m_hDll = module;
    return module;
}

HMODULE DllLoader::load(bool fromSystemDirectory, const char* name, bool tolerateFailure)
{
    if (m_hDll)
        AssertionFailed("!m_hDll", "duriv/DllLoader", 14);
    if (!fromSystemDirectory)
        return load(name, tolerateFailure);

    char systemDir[261] = {};
    UINT length = GetSystemDirectoryA(systemDir, sizeof systemDir);
    // A result at or above the buffer size is the size needed, not a path.
    if (length == 0 || length >= sizeof systemDir) {
        if (length != 0)
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
        if (tolerateFailure)
            return nullptr;
        ThrowLastError("GetSystemDirectory()");
    }
    return load(JoinPath(systemDir, name).c_str(), tolerateFailure);
}

FARPROC DllLoader::getProc(const char* name) const
{
    // Without a module GetProcAddress would search the executable itself.
    if (!m_hDll) {
        SetLastError(ERROR_INVALID_HANDLE);
        ThrowLastError(std::string("GetProcAddress(") + name + ")");
    }
    FARPROC proc = GetProcAddress(m_hDll, name);
    if (!proc)
        ThrowLastError(std::string("GetProcAddress(") + name + ")");
    return proc;
}

void DllLoader::free()
{
    if (m_hDll) {
        FreeLibrary(m_hDll);
        m_hDll = nullptr;
    }
}
