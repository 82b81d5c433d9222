#include "duriv/CommonControls.h"

#include "duriv/DllLoader.h"
#include "RiRavLib/WinError.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string SystemLibraryPath()
{
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    return std::string(system) + "\\comctl32.dll";
}

bool ClassExists(const char* name)
{
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    return GetClassInfoExA(nullptr, name, &info) != FALSE;
}

}  // namespace

// The test program does not import the library either: it arrives with the
// first request, from the system directory, and the classes come with it.
// (Nothing here may look for one of its classes first: newer systems load the
// library by the search path for that alone.)
TEST(CommonControls, LoadedFromTheSystemDirectoryOnlyWhenFirstNeeded)
{
    ASSERT_EQ(GetModuleHandleA("comctl32.dll"), nullptr);

    EXPECT_TRUE(InitCommonControlClasses(ICC_LISTVIEW_CLASSES, false));
    HMODULE module = GetModuleHandleA("comctl32.dll");
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(path, SystemLibraryPath().c_str()), 0) << path;
    EXPECT_TRUE(ClassExists(WC_LISTVIEWA));

    // Later requests use the library already there.
    EXPECT_TRUE(InitCommonControlClasses(ICC_BAR_CLASSES, true));
    EXPECT_EQ(GetModuleHandleA("comctl32.dll"), module);
    HWND tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                   nullptr);
    EXPECT_NE(tooltip, nullptr);
    DestroyWindow(tooltip);
}

// Run by itself in a process where the library is disabled (the test
// "CommonControls.MissingLibrary" of tests/duriv/CMakeLists.txt).
TEST(CommonControls, DISABLED_WithoutTheLibrary)
{
    EXPECT_FALSE(InitCommonControlClasses(ICC_BAR_CLASSES, true));
    try {
        InitCommonControlClasses(ICC_LISTVIEW_CLASSES, false);
        FAIL() << "no exception";
    } catch (const DllLoader::Err& e) {
        const std::string expected = "LoadLibrary(" + SystemLibraryPath() + ") failed. ";
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
    }
    EXPECT_EQ(GetModuleHandleA("comctl32.dll"), nullptr);
}
