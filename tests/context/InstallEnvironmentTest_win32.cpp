/*
 * Tests, on Windows, how the real install environment turns typed directories into full paths, and
 * how InstallParams and SiteNameForDirectory build on that result. A fixture moves the process
 * into a fresh folder on C: and moves it back afterwards, so relative input resolves to a known
 * place. The cases cover plain resolution, paths past MAX_PATH, values the system cannot resolve,
 * site names taken from the resolved directory, short names of existing folders, and site values
 * that are not one folder name.
 */
#include "context/InstallEnvironment.h"

#include "RiRavLib/Exceptions.h"
#include "context/CmdLine.h"
#include "context/InstallParams.h"
#include "context/Sites.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

class InstallEnvironmentWin32 : public testing::Test {
protected:
    // The current directory from before SetUp, restored in TearDown.
    char saved[MAX_PATH] = {};
    void SetUp() override
    {
        ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
        // The result is not checked, so a folder left by an earlier run is reused; the assert on
        // the next line decides whether the test can go on.
        CreateDirectoryA("C:\\VantrelCmdTest", nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\VantrelCmdTest"));
    }
    void TearDown() override
    {
        // The process leaves the folder before removing it, because a folder that is still the
        // current directory cannot be removed.
        SetCurrentDirectoryA(saved);
        RemoveDirectoryA("C:\\VantrelCmdTest");
    }
};

TEST_F(InstallEnvironmentWin32, FullPathResolvesAgainstTheCurrentDirectory)
{
    InstallEnvironment& env = TheInstallEnvironment();
    EXPECT_EQ(env.FullPath("Vantrel-Lab"), "C:\\VantrelCmdTest\\Vantrel-Lab");
    // ".." goes from C:\VantrelCmdTest up to the root, which keeps its backslash.
    EXPECT_EQ(env.FullPath(".."), "C:\\");
    EXPECT_EQ(env.FullPath("\\Apps\\V"), "C:\\Apps\\V");
    // A path on another drive keeps its drive, and "V\..\W" collapses to "W".
    EXPECT_EQ(env.FullPath("D:\\Sites\\V\\..\\W"), "D:\\Sites\\W");

    // Longer than MAX_PATH: the whole path, or a clear error; never a path
    // cut short.
    std::string deep(40, 'd');
    std::string relative = deep;
    // Eight components of 40 characters joined by 7 backslashes make 327 characters; with the
    // 18-character prefix "C:\VantrelCmdTest\" that is 345, past MAX_PATH (260).
    for (int i = 0; i < 7; ++i)
        relative += "\\" + deep;
    try {
        EXPECT_EQ(env.FullPath(relative), "C:\\VantrelCmdTest\\" + relative);
    } catch (const InstallError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("GetFullPathName() failed: Windows error ", 0), 0u) << e.what();
    }
}

TEST_F(InstallEnvironmentWin32, UnresolvableDirectoryIsACommandLineError)
{
    // A single 300-character component cannot be resolved, and parse reports the GetFullPathName
    // failure under the parameter's name.
    CmdLine line(std::wstring(L"setup.exe -installDir=") + std::wstring(300, L'x'), 7);
    InstallParams params;
    params.attach(line);
    try {
        params.parse("Vantrel", TheInstallEnvironment());
        FAIL() << "accepted " << params.installDir;
    } catch (const CmdLine::Err& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Invalid '-installDir' parameter: GetFullPathName() failed: ", 0), 0u)
            << e.what();
    }
}

TEST_F(InstallEnvironmentWin32, UnattendedRelativeDirectoryBecomesAbsolute)
{
    // The site matches the last component of the directory, so giving both is no mismatch.
    CmdLine line(std::wstring(L"setup.exe -installDir=Vantrel-Lab -site=Vantrel-Lab"), 7);
    InstallParams params;
    params.attach(line);
    params.parse("Vantrel", TheInstallEnvironment());
    EXPECT_EQ(params.installDir, "C:\\VantrelCmdTest\\Vantrel-Lab");
}

// The site follows from the directory as the system resolves it: forward
// slashes are separators, "." and ".." are taken away, and trailing dots and
// blanks of the last component are dropped, so they change the site.
TEST_F(InstallEnvironmentWin32, SiteFollowsTheResolvedDirectory)
{
    // Each row gives a typed value, what the system resolves it to, and the site that follows. For
    // example, "Vantrel-Lab/.." resolves to C:\Sites, whose last component names no site, so the
    // default "Vantrel" follows.
    struct {
        const char* typed;
        const char* resolved;
        const char* site;
    } cases[] = {
        {"C:/Sites/Vantrel-Lab", "C:\\Sites\\Vantrel-Lab", "Vantrel-Lab"},
        {"C:/Sites/Vantrel-Lab/", "C:\\Sites\\Vantrel-Lab\\", "Vantrel-Lab"},
        {"C:\\Sites\\Vantrel-Lab.", "C:\\Sites\\Vantrel-Lab", "Vantrel-Lab"},
        {"C:\\Sites\\Vantrel-Lab  ", "C:\\Sites\\Vantrel-Lab", "Vantrel-Lab"},
        {"C:\\Sites\\Vantrel-Lab. .", "C:\\Sites\\Vantrel-Lab", "Vantrel-Lab"},
        {"C:\\Sites\\Vantrel-Lab\\.", "C:\\Sites\\Vantrel-Lab", "Vantrel-Lab"},
        {"C:\\Sites\\Vantrel-Lab/..", "C:\\Sites", "Vantrel"},
        {"C:\\Sites\\Vantrel-Lab/Other", "C:\\Sites\\Vantrel-Lab\\Other", "Vantrel"},
        {"C:\\Sites\\Vantrel-A/Vantrel-B", "C:\\Sites\\Vantrel-A\\Vantrel-B", "Vantrel-B"},
        {"Vantrel-Lab.", "C:\\VantrelCmdTest\\Vantrel-Lab", "Vantrel-Lab"},
    };
    for (const auto& c : cases) {
        // The whole option is quoted, so the trailing blanks in some rows reach parse instead of
        // being split off.
        CmdLine line(std::string("setup.exe \"-installDir=") + c.typed + "\"", 7);
        InstallParams params;
        params.attach(line);
        ASSERT_NO_THROW(params.parse("Vantrel", TheInstallEnvironment())) << c.typed;
        EXPECT_EQ(params.installDir, c.resolved) << c.typed;
        EXPECT_EQ(SiteNameForDirectory("Vantrel", params.installDir), c.site) << c.typed;
    }
}

// A short name of an existing folder is the folder's long name, which names
// the site; kept as typed where the long name cannot be written in the ANSI
// code page.
TEST_F(InstallEnvironmentWin32, ShortNamesOfExistingFoldersAreTakenLong)
{
    const std::string folder = "C:\\VantrelCmdTest\\Vantrel-Long Site Name";
    const std::wstring unwritable = L"C:\\VantrelCmdTest\\Vantrel-\u0422\u0435\u043c\u043f";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(unwritable.c_str(), nullptr));
    char shortName[MAX_PATH] = {};
    ASSERT_NE(0u, GetShortPathNameA(folder.c_str(), shortName, MAX_PATH));
    wchar_t shortWide[MAX_PATH] = {};
    ASSERT_NE(0u, GetShortPathNameW(unwritable.c_str(), shortWide, MAX_PATH));
    // The wide short name is copied unit by unit into a narrow string.
    const std::string unwritableShort(shortWide, shortWide + wcslen(shortWide));

    InstallEnvironment& env = TheInstallEnvironment();
    EXPECT_EQ(folder, env.FullPath(shortName));
    // "new~1" does not exist, so only the existing part is lengthened and the rest is kept as
    // typed.
    EXPECT_EQ(folder + "\\new~1", env.FullPath(std::string(shortName) + "\\new~1"));
    EXPECT_EQ("Vantrel-Long Site Name", SiteNameForDirectory("Vantrel", env.FullPath(shortName)));
    // The long name of this folder is Cyrillic, which the ANSI code page cannot write, so the
    // short name comes back unchanged.
    EXPECT_EQ(unwritableShort, env.FullPath(unwritableShort));
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryW(unwritable.c_str());
}

// A site value is one folder name, and the folder the system makes of it must
// carry that very name.
TEST_F(InstallEnvironmentWin32, SiteValueThatIsNoSingleFolderNameIsRefused)
{
    // Some of these resolve to a folder of another name, such as "Vantrel-Lab." losing its dot.
    // Others climb out through "..". Each one must give exactly the message with the value and a
    // final period.
    for (const char* site : {"Vantrel-x/..", "Vantrel-x/../../../Windows", "Vantrel-Lab.", "Vantrel-Lab ",
                             "Vantrel-x\\..", "Vantrel-Lab/"}) {
        CmdLine line(std::string("setup.exe \"-site=") + site + "\"", 7);
        InstallParams params;
        params.attach(line);
        try {
            params.parse("Vantrel", TheInstallEnvironment());
            ADD_FAILURE() << site << " accepted as " << params.installDir;
        } catch (const CmdLine::Err& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid '-site' parameter: ") + site + ".");
        }
    }
}

}  // namespace
