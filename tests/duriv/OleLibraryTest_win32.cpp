#include "duriv/OleLibrary.h"

#include "duriv/DllLoader.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string SystemLibraryPath()
{
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    return std::string(system) + "\\ole32.dll";
}

}  // namespace

// The test program does not import OLE: the first operation brings it, from
// the system directory, and the operations reach its own entry points.
TEST(OleLibrary, LoadedFromTheSystemDirectoryByTheFirstOperation)
{
    ASSERT_EQ(GetModuleHandleA("ole32.dll"), nullptr);

    const HRESULT initialized = Ole::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(initialized, S_OK);
    HMODULE module = GetModuleHandleA("ole32.dll");
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(path, SystemLibraryPath().c_str()), 0) << path;

    IShellLinkA* link = nullptr;
    EXPECT_EQ(Ole::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&link)),
              S_OK);
    ASSERT_NE(link, nullptr);
    link->Release();
    Ole::CoUninitialize();

    // OLE on top of COM: initialised once more in this apartment, then ended.
    EXPECT_EQ(Ole::OleInitialize(nullptr), S_OK);
    Ole::OleUninitialize();
    EXPECT_EQ(GetModuleHandleA("ole32.dll"), module);
}

// Run by itself in a process where the library is disabled (the test
// "OleLibrary.MissingLibrary" of tests/duriv/CMakeLists.txt): the operations
// that begin a session throw, the ones that end one do nothing.
TEST(OleLibrary, DISABLED_WithoutTheLibrary)
{
    try {
        Ole::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        FAIL() << "no exception";
    } catch (const DllLoader::Err& e) {
        const std::string expected = "LoadLibrary(" + SystemLibraryPath() + ") failed. ";
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
    }
    EXPECT_THROW(Ole::OleInitialize(nullptr), DllLoader::Err);
    Ole::CoUninitialize();
    Ole::OleUninitialize();
    EXPECT_EQ(GetModuleHandleA("ole32.dll"), nullptr);
}
