/*
 * Runs LaunchControlPanel against a folder in the scratch directory and reads back the command
 * line it started, as written by a recorder copied in as hostctrl.exe to the file
 * VANTREL_TEST_COMMAND_LOG names.
 */
#include "installer/ControlPanel.h"

#include "tests/transaction/StepTestSupport_win32.h"

namespace {

class LaunchControlPanelTest : public ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        installDir_ = Path("Corvane Vantrel");
        ASSERT_TRUE(CreateDirectoryA(installDir_.c_str(), nullptr));
        log_ = Path("command.txt");
        // Set in SetUp and cleared in TearDown, so the variable does not reach other tests in the
        // same process.
        SetEnvironmentVariableA("VANTREL_TEST_COMMAND_LOG", log_.c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("VANTREL_TEST_COMMAND_LOG", nullptr);
        ScratchDirTest::TearDown();
    }

    // The installer does not wait for the control panel; the test does.
    std::string WaitForLog() const
    {
        // Polls up to 200 times, 100 ms apart, about 20 seconds, then reads whatever is there.
        for (int i = 0; i < 200 && !Exists(log_); ++i)
            Sleep(100);
        return ReadFile(log_);
    }

    std::string installDir_, log_;
};

TEST_F(LaunchControlPanelTest, StartsTheInstalledControlPanelForItsFirstRun)
{
    ASSERT_TRUE(CopyFileA(COMMAND_LINE_RECORDER_EXE, (installDir_ + "\\hostctrl.exe").c_str(), FALSE));
    LaunchControlPanel(installDir_);
    EXPECT_EQ("\"" + installDir_ + "\\hostctrl.exe\" -FirstTime", WaitForLog());
}

TEST_F(LaunchControlPanelTest, MissingControlPanelIsNoFailure)
{
    EXPECT_NO_THROW(LaunchControlPanel(installDir_));
    Sleep(500);
    EXPECT_FALSE(Exists(log_));
}

}  // namespace
