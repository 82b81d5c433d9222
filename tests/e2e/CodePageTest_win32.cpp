// A Japanese Windows: the ANSI code page is 932, in which the second byte of
// a character can be 0x5C, the backslash. A site whose folder and name hold
// such characters installs, upgrades and goes again like any other.
//
// These tests run in a process of their own with LC_ALL=ja_JP.UTF-8, which
// gives Wine's programs code page 932 (tests/e2e/CMakeLists.txt); the rest
// of the run leaves them out.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"
#include "tests/support/SampleProduct_win32.h"

using e2e::RunResult;

namespace {

const std::string kUninstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Code page 932: "表示" (display) and "Vantrel-ソフト"; the first byte pair
// of each ends in 0x5C.
const std::string kFolder = "\x95\x5C\x8E\xA6";
const std::string kSite = "Vantrel-\x83\x5C\x83\x74\x83\x67";

TEST(CodePage932, ASiteWhoseNamesHoldABackslashByteInstallsUpgradesAndGoes)
{
    ASSERT_EQ(932u, GetACP()) << "this test needs Wine started with LC_ALL=ja_JP.UTF-8 and that glibc locale";

    const std::string root = e2e::ScratchDir("CodePage932") + "\\" + kFolder;
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    const std::string dir = root + "\\" + kSite;
    const std::string startMenu = e2e::ProgramsFolder() + "\\Corvane " + kSite;
    e2e::DeleteRegTree(kUninstallKey + "\\" + kSite);
    const e2e::Snapshot before = e2e::TakeSnapshot({root, startMenu}, {kUninstallKey + "\\" + kSite});

    RunResult r = e2e::RunInstaller("\"-installDir=" + dir + "\" -acceptEULA");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe"));
    EXPECT_TRUE(e2e::FileExists(startMenu + "\\Uninstall " + kSite + ".lnk"));
    EXPECT_EQ(1u, ServicesUnder(dir).size());
    std::string installDir;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + kSite, "InstallDir", installDir));
    EXPECT_EQ(dir, installDir);

    r = e2e::RunInstaller("\"-installDir=" + dir + "\" -acceptEULA");
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Uninstalling the existing " + kSite + " 4.10 installation\n")) << r.out;
    EXPECT_TRUE(e2e::FileExists(dir + "\\Vantrel.exe"));

    std::string registered;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + kSite, "UninstallString", registered));
    r = e2e::RunCommandLine(registered + " -unat", root);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir, 10000)) << r.out;
    EXPECT_TRUE(ServicesUnder(dir).empty());
    EXPECT_EQ("", e2e::Differences(before, e2e::TakeSnapshot({root, startMenu}, {kUninstallKey + "\\" + kSite})))
        << r.out;

    e2e::RemoveTree(e2e::ScratchDir("CodePage932"));
}

// The log holds the double-byte names in UTF-8, and its own name may hold
// them: the uninstaller's relaunched copy finds it by that name too.
TEST(CodePage932, TheLogHoldsDoubleByteNamesAsUtf8)
{
    ASSERT_EQ(932u, GetACP()) << "this test needs Wine started with LC_ALL=ja_JP.UTF-8 and that glibc locale";

    const std::string root = e2e::ScratchDir("CodePage932Log") + "\\" + kFolder;
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    const std::string dir = root + "\\" + kSite;
    const std::string log = root + "\\" + kSite + ".log";
    e2e::DeleteRegTree(kUninstallKey + "\\" + kSite);

    RunResult r = e2e::RunInstaller("\"-installDir=" + dir + "\" -acceptEULA \"-log=" + log + "\"");
    ASSERT_EQ(0u, r.exitCode) << r.out;
    std::vector<std::string> lines = e2e::ReadLogLines(log);
    ASSERT_FALSE(lines.empty()) << "no log at " << log;
    const std::string installing = "Installing " + e2e::Utf8FromAnsi(dir) + "\\Vantrel.exe";
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), installing));
    EXPECT_EQ(lines.back(), "==== Exit code 0");

    std::string registered;
    ASSERT_TRUE(e2e::ReadRegString(kUninstallKey + "\\" + kSite, "UninstallString", registered));
    r = e2e::RunCommandLine(registered + " -unat \"-log=" + log + "\"", root);
    EXPECT_EQ(0u, r.exitCode) << r.out;
    EXPECT_TRUE(e2e::WaitUntilGone(dir, 10000)) << r.out;
    lines = e2e::ReadLogLines(log);
    EXPECT_EQ(3u, e2e::LogHeaders(lines).size()) << "the installer, the uninstaller and its copy";
    EXPECT_EQ(e2e::LogExitLines(lines),
              (std::vector<std::string>{"==== Exit code 0", "==== Exit code 0", "==== Exit code 0"}));
    const std::string completed =
        "Corvane " + e2e::Utf8FromAnsi(kSite) + " 4.10 (remove only) uninstallation completed.";
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), completed));

    e2e::RemoveTree(e2e::ScratchDir("CodePage932Log"));
}

}  // namespace
