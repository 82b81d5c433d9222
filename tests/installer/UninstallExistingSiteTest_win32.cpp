// The question of a failed removal in an interactive installation, against a
// real Uninstall entry whose uninstaller cannot be started.
#include "installer/UninstallExistingSite.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/Registry.h"
#include "RiRavLib/WinError.h"
#include "context/Sites.h"
#include "tests/transaction/StepTestSupport_win32.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Site name of a real Uninstall key under HKEY_LOCAL_MACHINE that these tests write and delete, so
// it must not match an installed site.
const char kSite[] = "Vantrel-UnitExistingSite";

class UninstallExistingSiteTest : public ::testing::Test {
protected:
    // Registers version 4.10 with an UninstallString naming a program that does not exist, so
    // launching it fails with ERROR_FILE_NOT_FOUND.
    void SetUp() override
    {
        params.siteName = kSite;
        const std::string key = JoinPath(UninstallKeyPath, kSite);
        WriteString(HKEY_LOCAL_MACHINE, key, "Version", "4.10", false);
        // A program that is not there, in a folder that is.
        char temp[MAX_PATH + 1] = {};
        // GetTempPathA returns the folder with a trailing backslash, so the file name is appended
        // directly.
        GetTempPathA(sizeof temp, temp);
        // The quoted program is followed by the site name and a blank as its arguments.
        WriteString(HKEY_LOCAL_MACHINE, key, "UninstallString",
                    "\"" + std::string(temp) + "VantrelUnitMissing.exe\" " + kSite + " ", false);
    }
    void TearDown() override
    {
        // Errors are swallowed so that a test which already deleted the key, as NoEntryNothingToDo
        // does, does not fail in teardown.
        try {
            DeleteKey(HKEY_LOCAL_MACHINE, JoinPath(UninstallKeyPath, kSite), true);
        } catch (const std::exception&) {
        }
    }

    // The failure text: the launch error without its final dot.
    static std::string Failure()
    {
        // Built the way the code under test reports a failed launch, so the expected lines follow
        // the system's own wording of the error.
        std::string text = "Launching uninstaller failed: CreateProcess() failed: " + DescribeWindowsError(ERROR_FILE_NOT_FOUND);
        // One final dot is dropped, matching UninstallFailureText; the box text adds it back
        // before its question.
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

    InstallParams params;
};

TEST_F(UninstallExistingSiteTest, InteractiveFailureAsksAndOnlyYesGoesOn)
{
    params.interactive = true;
    // The heading, a blank line and the warning are printed before the question, whatever the
    // answer.
    const Lines head{"Uninstalling the existing Vantrel-UnitExistingSite 4.10 installation", "",
                     "Warning: " + Failure()};
    {
        // No cancels: exit code 107 and one more line naming the uninstallation failure as the
        // cause.
        BoxRecorder no(IDNO);
        Outcome outcome = RunStep([&] { UninstallExistingSite(params); });
        EXPECT_EQ(outcome.exitCode, 107);
        Lines expected = head;
        expected.push_back("Installation canceled by user (uninstallation failure)");
        EXPECT_EQ(outcome.lines, expected);
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(no.boxes[0].text, Failure() + ".\nDo you want to continue with the installation anyway?");
        EXPECT_EQ(no.boxes[0].caption, "Uninstallation failure");
        // Warning icon, Yes/No, and No as the default button.
        EXPECT_EQ(no.boxes[0].style, static_cast<unsigned>(MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2));
    }
    {
        // -force is an unattended option: the interactive run still asks.
        params.force = true;
        BoxRecorder yes(IDYES);
        Outcome outcome = RunStep([&] { UninstallExistingSite(params); });
        // Yes goes on: -1, the same value as a run with nothing to remove, and no line after the
        // head.
        EXPECT_EQ(outcome.exitCode, -1);
        EXPECT_EQ(outcome.lines, head);
        EXPECT_EQ(yes.boxes.size(), 1u);
    }
}

// The recorder would answer Yes, but an unattended run must never consult it. Without force the
// failure ends with 107 and a hint naming /Force; with force it becomes a warning and the run goes
// on.
TEST_F(UninstallExistingSiteTest, UnattendedFailureNeverAsks)
{
    BoxRecorder boxes(IDYES);
    Outcome outcome = RunStep([&] { UninstallExistingSite(params); });
    EXPECT_EQ(outcome.exitCode, 107);
    EXPECT_EQ(outcome.lines.back(), Failure() + " (use /Force flag to override uninstallation failure); aborting");

    params.force = true;
    outcome = RunStep([&] { UninstallExistingSite(params); });
    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_EQ(outcome.lines.back(), "Warning: " + Failure());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UninstallExistingSiteTest, NoEntryNothingToDo)
{
    // With the key removed there is nothing to uninstall: no line, no box and exit code -1.
    DeleteKey(HKEY_LOCAL_MACHINE, JoinPath(UninstallKeyPath, kSite), true);
    BoxRecorder boxes(IDNO);
    Outcome outcome = RunStep([&] { UninstallExistingSite(params); });
    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_TRUE(outcome.lines.empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
