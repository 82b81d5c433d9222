#include "duriv/ThemeLibrary.h"

DllLoader& ThemeLibrary()
{
    // Loaded at the first use, which the entry point makes right after it
    // has confined library loads to the system directory (a static
    // initializer would run before that); a system without the library
    // simply has no themes.
    static DllLoader library;
    static bool tried = false;
    if (!tried) {
        tried = true;
        library.load(true, "Uxtheme.dll", true);
    }
    return library;
}

namespace {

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
