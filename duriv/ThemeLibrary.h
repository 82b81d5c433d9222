// The theme library, loaded from the system directory at its first use
// (the entry point makes it at the start) and freed when the program ends; missing on old systems, which is fine:
// each operation looks its entry point up at the call and fails with
// DllLoader::Err when there is none.
#pragma once

#include "duriv/DllLoader.h"

DllLoader& ThemeLibrary();

// The library's operations, each resolved by name at every call. A theme
// handle is the library's own HTHEME.
namespace Theme {
HANDLE OpenThemeData(HWND window, const wchar_t* classList);
HRESULT CloseThemeData(HANDLE theme);
HRESULT DrawThemeBackground(HANDLE theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
BOOL IsThemeActive();
BOOL IsAppThemed();
}  // namespace Theme
