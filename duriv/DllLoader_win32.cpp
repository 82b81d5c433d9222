#include "duriv/DllLoader.h"

#include "duriv/DllSearchPath.h"

#include "RiRavLib/Assert.h"
#include "RiRavLib/Path.h"
#include "RiRavLib/SystemPath.h"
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

namespace {

HMODULE LoadByPath(const std::string& path)
{
    return LoadLibraryByPath(path.c_str());
}

bool HasFolder(const char* name)
{
    for (const char* c = name; *c; ++c) {
        if (*c == '\\' || *c == '/' || *c == ':')
            return true;
    }
    return false;
}

}  // namespace

HMODULE DllLoader::load(const char* name, bool tolerateFailure)
{
    // The reported line numbers are the ones support has always been given
    // for these two checks.
    if (m_hDll)
        AssertionFailed("!m_hDll", "duriv/DllLoader", 7);
    // A bare name is the system's library of that name: a file of that name
    // beside the program or in the current directory, where anyone may have
    // put it, is never loaded instead.
    HMODULE module = nullptr;
    std::string systemDir;
    if (HasFolder(name))
        module = LoadByPath(name);
    else if (SystemDirectoryPath(systemDir))
        module = LoadByPath(JoinPath(systemDir, name));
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

    std::string systemDir;
    if (!SystemDirectoryPath(systemDir)) {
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
