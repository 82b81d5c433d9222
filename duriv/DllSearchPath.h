// Where the program's own library loads may come from. The installer runs as
// an administrator from folders anyone may write to (downloads, shares,
// deployment caches), and the uninstaller from the temporary folder: a
// library planted there under the name of a system library must never be
// loaded in its place.
#pragma once

#include <windows.h>

// Restricts the loads that follow to the system directory: through
// SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) where the system
// has it (looked up at run time, since Windows NT 4.0 lacks it); else the
// current directory is at least taken out of the search
// (SetDllDirectoryA("")), where that exists. Called first thing by each
// program; the libraries it loads itself it names by their full paths
// anyway (DllLoader), so the older systems are covered for those too.
// Returns true when the loads are confined to the system directory.
bool RestrictDllSearchToSystemDirectory();

// Loads the library at a full path, its own dependencies looked for in its
// folder and in the system directory only (LoadLibraryExA with
// LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32); systems
// that lack those flags get LOAD_WITH_ALTERED_SEARCH_PATH, which at least
// puts the library's folder before the program's. nullptr with the last
// error set on failure, as LoadLibraryA.
HMODULE LoadLibraryByPath(const char* path);
