#include "duriv/ThemeLibrary.h"

DllLoader& ThemeLibrary()
{
    static DllLoader library;
    return library;
}

namespace {

// Loaded before the program's main work starts; a system without the
// library simply has no themes.
struct LoadAtStart {
    LoadAtStart() { ThemeLibrary().load(true, "Uxtheme.dll", true); }
} loadAtStart;

template <typename Function>
Function Entry(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(ThemeLibrary().getProc(name)));
}

}  // namespace

namespace Theme {

HANDLE OpenThemeData(HWND window, const wchar_t* classList)
{
    return Entry<HANDLE(WINAPI*)(HWND, const wchar_t*)>("OpenThemeData")(window, classList);
}

HRESULT CloseThemeData(HANDLE theme)
{
    return Entry<HRESULT(WINAPI*)(HANDLE)>("CloseThemeData")(theme);
}

HRESULT DrawThemeBackground(HANDLE theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip)
{
    return Entry<HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*)>("DrawThemeBackground")(
        theme, dc, part, state, rect, clip);
}

BOOL IsThemeActive()
{
    return Entry<BOOL(WINAPI*)()>("IsThemeActive")();
}

BOOL IsAppThemed()
{
    return Entry<BOOL(WINAPI*)()>("IsAppThemed")();
}

}  // namespace Theme
