#include "context/InstallEnvironment.h"

#include "RiRavLib/Exceptions.h"
#include "context/CmdLine.h"
#include "context/InstallParams.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

class InstallEnvironmentWin32 : public testing::Test {
protected:
    char saved[MAX_PATH] = {};
    void SetUp() override
    {
        ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
        CreateDirectoryA("C:\\VantrelCmdTest", nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\VantrelCmdTest"));
    }
    void TearDown() override
    {
        SetCurrentDirectoryA(saved);
        RemoveDirectoryA("C:\\VantrelCmdTest");
    }
};

TEST_F(InstallEnvironmentWin32, FullPathResolvesAgainstTheCurrentDirectory)
{
    InstallEnvironment& env = TheInstallEnvironment();
    EXPECT_EQ(env.FullPath("Vantrel-Lab"), "C:\\VantrelCmdTest\\Vantrel-Lab");
    EXPECT_EQ(env.FullPath(".."), "C:\\");
    EXPECT_EQ(env.FullPath("\\Apps\\V"), "C:\\Apps\\V");
    EXPECT_EQ(env.FullPath("D:\\Sites\\V\\..\\W"), "D:\\Sites\\W");

    // Longer than MAX_PATH: the whole path, or a clear error; never a path
    // cut short.
    std::string deep(40, 'd');
    std::string relative = deep;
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
    CmdLine line(std::wstring(L"setup.exe -installDir=Vantrel-Lab -site=Vantrel-Lab"), 7);
    InstallParams params;
    params.attach(line);
    params.parse("Vantrel", TheInstallEnvironment());
    EXPECT_EQ(params.installDir, "C:\\VantrelCmdTest\\Vantrel-Lab");
}

}  // namespace
