/*
 * Tests CreateDirectoryStep, the transaction step that creates a target directory, appends a
 * -delDir uninstall token and removes the directory again on rollback. Each test works in a
 * scratch folder and runs the step through RunStep or OutputLines to capture its printed lines and
 * exit code. It then inspects the file system, the uninstall parameter and the recorded message
 * boxes. Rollback happens when a step is destroyed while its transaction is uncommitted and
 * noRollback is unset. Further tests cover the require-empty check, a path that is a file,
 * creation failures, and deletions pending until reboot.
 */
#include "transaction/CreateDirectoryStep.h"

#include "RiRavLib/WinError.h"
#include "tests/transaction/StepTestSupport_win32.h"
#include "transaction/RebootDeletion.h"

#include <memory>

namespace {

using Lines = std::vector<std::string>;

class CreateDirectoryStepTest : public ScratchDirTest {};

// Done() true with Existed() false is the state in which destruction removes the directory. The
// token follows the one already present.
TEST_F(CreateDirectoryStepTest, CreatesTheDirectoryAndRemovesItOnRollback)
{
    const std::string target = Path("Vantrel");
    transaction.AppendUninstallToken("\"-shareResWith=Lanterrow\"");
    std::unique_ptr<CreateDirectoryStep> step;
    Outcome created = RunStep([&] { step = std::make_unique<CreateDirectoryStep>(transaction, target, false); });
    EXPECT_EQ(created.exitCode, -1);
    EXPECT_EQ(created.lines, Lines{});
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(step->Done());
    EXPECT_FALSE(step->Existed());
    EXPECT_EQ(transaction.UninstallParam(), "\"-shareResWith=Lanterrow\" \"-delDir=" + target + "\"");

    Lines rollback = OutputLines([&] { step.reset(); });
    EXPECT_EQ(rollback, Lines{"Rollback: removing previously created " + target});
    EXPECT_FALSE(Exists(target));
}

// A committed transaction and noRollback both keep the directory, and neither prints a rollback
// line.
TEST_F(CreateDirectoryStepTest, CommittedOrNoRollbackStepLeavesTheDirectory)
{
    const std::string first = Path("Committed"), second = Path("NoRollback");
    Lines lines = OutputLines([&] {
        Transaction committed(params);
        CreateDirectoryStep step(committed, first, false);
        committed.Commit();
    });
    EXPECT_EQ(lines, Lines{});
    EXPECT_TRUE(Exists(first));

    params.noRollback = true;
    lines = OutputLines([&] { CreateDirectoryStep kept(transaction, second, false); });
    EXPECT_EQ(lines, Lines{});
    EXPECT_TRUE(Exists(second));
}

// An existing directory is neither marked done nor removed on rollback, so the user's files in it
// survive. Its -delDir token is still appended.
TEST_F(CreateDirectoryStepTest, ExistingDirectoryIsKeptButStillRecorded)
{
    const std::string target = Path("Existing");
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    WriteFile(target + "\\settings.vrs", "user data");
    Lines lines = OutputLines([&] {
        CreateDirectoryStep step(transaction, target, false);
        EXPECT_TRUE(step.Existed());
        EXPECT_FALSE(step.Done());
    });
    EXPECT_EQ(lines, Lines{}) << "no rollback line for a directory that was there";
    EXPECT_EQ(ReadFile(target + "\\settings.vrs"), "user data");
    EXPECT_EQ(transaction.UninstallParam(), " \"-delDir=" + target + "\"");
}

// The same path gives 101 unattended and 103 interactive. The interactive run prints nothing
// because the box carries the message, and the file itself is left untouched.
TEST_F(CreateDirectoryStepTest, PathThatIsAFileFailsBeforeAnythingChanges)
{
    const std::string target = Path("file.txt");
    WriteFile(target, "content");
    {
        Outcome unattended = RunStep([&] { CreateDirectoryStep step(transaction, target, false); });
        EXPECT_EQ(unattended.exitCode, 101);
        EXPECT_EQ(unattended.lines, Lines{"Unable to create target directory '" + target +
                                          "': The specified target path already exists and is not a directory, "
                                          "aborting"});
    }
    params.interactive = true;
    BoxRecorder boxes;
    Outcome interactive = RunStep([&] { CreateDirectoryStep step(transaction, target, false); });
    EXPECT_EQ(interactive.exitCode, 103);
    EXPECT_EQ(interactive.lines, Lines{});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to create target directory '" + target +
                                       "': The specified target path already exists and is not a directory.");
    EXPECT_EQ(boxes.boxes[0].caption, "Invalid Target Directory");
    EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONERROR));
    EXPECT_EQ(ReadFile(target), "content");
}

// The codes run the other way from the file case: 102 unattended and 101 interactive. Both runs
// use one transaction, so the parameter ends up with two tokens, which shows that each step
// appends its token before the path is examined.
TEST_F(CreateDirectoryStepTest, CreationFailureReportsTheSystemText)
{
    const std::string target = Path("missing\\parent\\Vantrel");
    const std::string reason = WinErrorMessage(ERROR_PATH_NOT_FOUND);
    Outcome unattended = RunStep([&] { CreateDirectoryStep step(transaction, target, false); });
    EXPECT_EQ(unattended.exitCode, 102);
    EXPECT_EQ(unattended.lines, Lines{"Unable to create target directory '" + target + "': " + reason});

    params.interactive = true;
    BoxRecorder boxes;
    Outcome interactive = RunStep([&] { CreateDirectoryStep step(transaction, target, false); });
    EXPECT_EQ(interactive.exitCode, 101);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to create target directory '" + target + "': " + reason);
    EXPECT_EQ(boxes.boxes[0].caption, "Directory Creation Failed");
    EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONERROR));
    EXPECT_EQ(transaction.UninstallParam(), " \"-delDir=" + target + "\" \"-delDir=" + target + "\"")
        << "the token is appended before the directory is examined";
}

// line uses %s for the target path; an empty line means nothing is printed.
struct NonEmptyCase {
    const char* what;
    bool interactive;
    bool force;
    int answer;
    int exitCode;
    const char* line;  // printed after the path is put in, "" for none
};

class NonEmptyDirectoryTest : public CreateDirectoryStepTest, public ::testing::WithParamInterface<NonEmptyCase> {};

TEST_P(NonEmptyDirectoryTest, RequireEmptyAsksWarnsOrAborts)
{
    const NonEmptyCase& c = GetParam();
    const std::string target = Path("Full");
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    WriteFile(target + "\\a.txt", "a");
    params.interactive = c.interactive;
    params.force = c.force;
    BoxRecorder boxes(c.answer);
    // The true argument turns on the require-empty check.
    Outcome outcome = RunStep([&] { CreateDirectoryStep step(transaction, target, true); });
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
    const std::string line = FillTemplate(c.line, {{"%s", target}});
    EXPECT_EQ(outcome.lines, line.empty() ? Lines{} : Lines{line}) << c.what;
    EXPECT_EQ(boxes.boxes.size(), c.interactive ? 1u : 0u) << c.what;
    if (c.interactive) {
        EXPECT_EQ(boxes.boxes[0].text, "Warning: '" + target +
                                           "' directory already exists and is not empty.\nContinuing installation is "
                                           "not recommended. Do you want to continue anyway?");
        EXPECT_EQ(boxes.boxes[0].caption, "Target Directory Already Exists");
    }
    // The file stays in every case, so the check only looks at the directory and never changes its
    // contents.
    EXPECT_EQ(ReadFile(target + "\\a.txt"), "a") << c.what;
}

// Only -force and a Yes answer go on. Unattended without -force and a No answer both stop with
// 103, but with different lines.
INSTANTIATE_TEST_SUITE_P(
    Modes, NonEmptyDirectoryTest,
    ::testing::Values(
        NonEmptyCase{"unattended aborts", false, false, 0, 103, "Target directory '%s' already exists and is not empty, aborting"},
        NonEmptyCase{"-force warns", false, true, 0, -1, "Warning: target directory '%s' already exists and is not empty"},
        NonEmptyCase{"interactive Yes", true, false, IDYES, -1, ""},
        NonEmptyCase{"interactive No", true, false, IDNO, 103, "Installation canceled by user (directory not empty)"}),
    [](const ::testing::TestParamInfo<NonEmptyCase>& info) { return "Case" + std::to_string(info.index); });

// An empty existing directory passes the require-empty check with no line and no stop.
TEST_F(CreateDirectoryStepTest, RequireEmptyAcceptsAnEmptyDirectory)
{
    const std::string target = Path("Empty");
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    Outcome outcome = RunStep([&] { CreateDirectoryStep step(transaction, target, true); });
    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_EQ(outcome.lines, Lines{});
}

// The step creates the directory, and a file written into it afterwards makes removal fail with
// ERROR_DIR_NOT_EMPTY. Rollback therefore reports the error, shows one box, schedules the removal
// for reboot and leaves the directory in place.
TEST_F(CreateDirectoryStepTest, DirectoryThatCannotBeRemovedIsScheduledForReboot)
{
    const std::string target = Path("Leftover");
    RemoveEmptyPendingList();
    auto step = std::make_unique<CreateDirectoryStep>(transaction, target, false);
    // A file that something else left behind keeps the directory in use.
    WriteFile(target + "\\leftover.log", "x");

    params.interactive = true;
    BoxRecorder boxes;
    Lines lines = OutputLines([&] { step.reset(); });
    const std::string reason = WinErrorMessage(ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(lines, (Lines{"Rollback: removing previously created " + target,
                            "Rollback: error removing directory: " + reason,
                            "Scheduling removing directory on reboot"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to remove previously created '" + target + "'.\nReason: " + reason +
                                       "\nThe directory will be scheduled for removal on reboot.");
    EXPECT_EQ(boxes.boxes[0].caption, "Directory Deletion Failed");
    EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONERROR));
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(IsPendingDeletion(target));

    // The scheduled removal is cancelled so that the test leaves no pending operation for the
    // machine's next start.
    CancelDeleteOnReboot(target);
    EXPECT_FALSE(IsPendingDeletion(target));
}

// MoveFileExA with no destination and MOVEFILE_DELAY_UNTIL_REBOOT marks the directory for deletion
// at the next start. Creating the directory through the step must lift that mark, so a reinstalled
// directory is not deleted later.
TEST_F(CreateDirectoryStepTest, CreatingCancelsAPendingRemoval)
{
    const std::string target = Path("Reinstalled");
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    RemoveEmptyPendingList();
    ASSERT_TRUE(MoveFileExA(target.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(IsPendingDeletion(target));
    OutputLines([&] { CreateDirectoryStep step(transaction, target, false); });
    EXPECT_FALSE(IsPendingDeletion(target));
}

}  // namespace
