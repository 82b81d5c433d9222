#include "duriv/DllLoader.h"

#include "RiRavLib/WinError.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The text a call's failure must carry: the call, " failed. ", the description.
std::string Expected(const std::string& call, unsigned long error)
{
    return call + " failed. " + DescribeWindowsError(error);
}

} // namespace

TEST(DllLoader, LoadsResolvesAndFrees)
{
    DllLoader loader;
    HMODULE module = loader.load("kernel32.dll", false);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(loader.handle(), module);
    FARPROC proc = loader.getProc("GetTickCount");
    EXPECT_EQ(proc, GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount"));
    loader.free();
    EXPECT_EQ(loader.handle(), nullptr);
    // Empty again: a new load is allowed.
    EXPECT_NE(loader.load("kernel32.dll", false), nullptr);
}

TEST(DllLoader, MissingLibraryTextNamesTheCallAndTheError)
{
    DllLoader loader;
    try {
        loader.load("RICHED20-missing.DLL", false);
        FAIL() << "no exception";
    } catch (const DllLoader::Err& e) {
        EXPECT_EQ(std::string(e.what()), Expected("LoadLibrary(RICHED20-missing.DLL)", ERROR_MOD_NOT_FOUND));
        const AException& asBase = e;  // caught by callers as the library's exception
        EXPECT_STREQ(asBase.what(), e.what());
    }
    EXPECT_EQ(loader.handle(), nullptr);
}

TEST(DllLoader, ToleratedFailureReturnsNothingButGetProcStillThrows)
{
    DllLoader loader;
    EXPECT_EQ(loader.load("no-such-library.dll", true), nullptr);
    EXPECT_EQ(loader.handle(), nullptr);
    EXPECT_THROW(loader.getProc("GetTickCount"), DllLoader::Err);

    ASSERT_NE(loader.load("kernel32.dll", true), nullptr);
    try {
        loader.getProc("NoSuchEntryPoint");
        FAIL() << "no exception";
    } catch (const DllLoader::Err& e) {
        EXPECT_EQ(std::string(e.what()), Expected("GetProcAddress(NoSuchEntryPoint)", ERROR_PROC_NOT_FOUND));
    }
}

TEST(DllLoader, SystemDirectoryLoadTakesTheSystemCopyOnly)
{
    char systemDir[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryA(systemDir, sizeof systemDir), 0U);

    DllLoader loader;
    HMODULE module = loader.load(true, "advapi32.dll", false);
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(module, path, sizeof path), 0U);
    EXPECT_EQ(lstrcmpiA(path, (std::string(systemDir) + "\\advapi32.dll").c_str()), 0) << path;

    // A library that exists only beside the test is not found there.
    DllLoader missing;
    try {
        missing.load(true, "DllLoaderTest_win32.exe", false);
        FAIL() << "no exception";
    } catch (const DllLoader::Err& e) {
        std::string text = e.what();
        EXPECT_EQ(text.rfind("LoadLibrary(" + std::string(systemDir) + "\\DllLoaderTest_win32.exe) failed. ", 0), 0U)
            << text;
    }
    // Without the system directory the same call is a plain load.
    DllLoader plain;
    EXPECT_NE(plain.load(false, "kernel32.dll", false), nullptr);
}

TEST(DllLoader, FreeOnAnEmptyLoaderDoesNothing)
{
    DllLoader loader;
    loader.free();
    loader.free();
    EXPECT_EQ(loader.handle(), nullptr);
    EXPECT_NE(loader.load("kernel32.dll", false), nullptr);
}

TEST(DllLoader, FreeReleasesTheModule)
{
    // A library the test process does not otherwise hold.
    ASSERT_EQ(GetModuleHandleA("msacm32.dll"), nullptr);
    {
        DllLoader loader;
        ASSERT_NE(loader.load("msacm32.dll", false), nullptr);
        EXPECT_NE(GetModuleHandleA("msacm32.dll"), nullptr);
    }
    EXPECT_EQ(GetModuleHandleA("msacm32.dll"), nullptr);
}

// A library found only beside the program, where anyone may have put it, is
// never loaded by its bare name; by its full path it is, as it stands.
TEST(DllLoader, ABareNameIsTheSystemsLibraryNeverOneBesideTheProgram)
{
    char self[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(nullptr, self, sizeof self), 0U);
    std::string beside = self;
    beside = beside.substr(0, beside.rfind('\\')) + "\\vantrel-planted-test.dll";
    char systemDir[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryA(systemDir, sizeof systemDir), 0U);
    ASSERT_TRUE(CopyFileA((std::string(systemDir) + "\\msacm32.dll").c_str(), beside.c_str(), FALSE));

    DllLoader bare;
    try {
        bare.load("vantrel-planted-test.dll", false);
        FAIL() << "loaded from beside the program";
    } catch (const DllLoader::Err& e) {
        EXPECT_EQ(std::string(e.what()), Expected("LoadLibrary(vantrel-planted-test.dll)", ERROR_MOD_NOT_FOUND));
    }
    {
        DllLoader byPath;
        EXPECT_NE(byPath.load(beside.c_str(), false), nullptr);
    }
    DeleteFileA(beside.c_str());
}
