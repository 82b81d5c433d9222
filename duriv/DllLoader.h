// Loads a dynamic library, resolves its entry points by name and frees it.
// Used for system functions that older Windows versions lack or that the
// installer does not import. Every failure is a DllLoader::Err whose text
// names the failing call, so callers can let it propagate or fall back.
#pragma once

#include "RiRavLib/Exceptions.h"

#include <windows.h>

#include <string>

class DllLoader {
public:
    // "LoadLibrary(name) failed. ", "GetSystemDirectory() failed. " or
    // "GetProcAddress(name) failed. ", then DescribeWindowsError(GetLastError()).
    class Err : public AException {
    public:
        explicit Err(const std::string& text) : AException(text) {}
    };

    DllLoader() = default;
    ~DllLoader();
    DllLoader(const DllLoader&) = delete;
    DllLoader& operator=(const DllLoader&) = delete;

    // Loading into a loader that holds a module is a programming error
    // (assertion "!m_hDll"). A tolerated failure returns nullptr and leaves
    // the loader empty; an untolerated one throws Err.
    //
    // A name without a folder is loaded by its full path in the system
    // directory, never from the program's folder, the current directory or
    // the search path (the failure text still names it as given); a path is
    // loaded as it stands. Either way the library's own dependencies are
    // looked for in its folder first.
    HMODULE load(const char* name, bool tolerateFailure);
    // With fromSystemDirectory, the library is taken from the system
    // directory only, never from the search path.
    HMODULE load(bool fromSystemDirectory, const char* name, bool tolerateFailure);

    // Throws Err for a missing entry point, however the library was loaded.
    FARPROC getProc(const char* name) const;

    // Frees the module, if any; the loader can load again afterwards.
    void free();

    HMODULE handle() const { return m_hDll; }

private:
    HMODULE m_hDll = nullptr;
};
