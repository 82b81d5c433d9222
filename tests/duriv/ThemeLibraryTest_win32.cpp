#include "duriv/ThemeLibrary.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

TEST(ThemeLibrary, LoadedFromTheSystemDirectoryAtStart)
{
    HMODULE module = ThemeLibrary().handle();
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH] = {};
    char system[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(path, (std::string(system) + "\\uxtheme.dll").c_str()), 0) << path;

    // The operations reach the library's own entry points.
    EXPECT_EQ(Theme::IsAppThemed(), reinterpret_cast<BOOL(WINAPI*)()>(
                                        reinterpret_cast<void*>(GetProcAddress(module, "IsAppThemed")))());
    HWND window = CreateWindowExA(0, "BUTTON", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HANDLE theme = Theme::OpenThemeData(window, L"BUTTON");
    if (theme)
        EXPECT_EQ(Theme::CloseThemeData(theme), S_OK);
    DestroyWindow(window);
}

// Run by itself in a process where the library is disabled (the test
// "ThemeLibrary.MissingLibrary" of tests/duriv/CMakeLists.txt): the program
// starts, and every operation reports the missing entry point.
TEST(ThemeLibrary, DISABLED_WithoutTheLibrary)
{
    // With the library present the calls below would reach it with null handles.
    ASSERT_EQ(ThemeLibrary().handle(), nullptr);
    ASSERT_EQ(GetModuleHandleA("uxtheme.dll"), nullptr);
    for (auto call : {+[] { Theme::IsThemeActive(); }, +[] { Theme::IsAppThemed(); },
                      +[] { Theme::OpenThemeData(nullptr, L"BUTTON"); }, +[] { Theme::CloseThemeData(nullptr); },
                      +[] { Theme::DrawThemeBackground(nullptr, nullptr, 0, 0, nullptr, nullptr); }})
        EXPECT_THROW(call(), DllLoader::Err);
}
