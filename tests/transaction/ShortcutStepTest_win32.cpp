/*
 * Tests ShortcutStep and ShortcutGroup on files in a scratch directory. Building a step saves a
 * shortcut file from a ShortcutSpec. It appends a "-delFile=" uninstall token only when the save
 * succeeds. Destroying the step while the transaction still rolls back deletes the file. Contents
 * are checked by reading the saved file back. Save failures are forced with a missing folder or a
 * directory at the shortcut's path and run through the force, interactive and answer policy. The
 * tests that use the reboot deletion list clear an empty list before and after they run.
 */
#include "transaction/ShortcutStep.h"

#include "RiRavLib/WinError.h"
#include "tests/support/ShortcutFileReader_win32.h"
#include "tests/transaction/StepTestSupport_win32.h"
#include "transaction/RebootDeletion.h"

#include <memory>
#include <tuple>

namespace {

using Lines = std::vector<std::string>;

class ShortcutStepTest : public ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        target_ = Path("server.exe");
        // The target only needs to exist, so two bytes are enough.
        WriteFile(target_, "MZ");
    }

    // Every text field is non-empty and the icon index is not zero, so any field the step fails to
    // save shows up as a mismatch.
    ShortcutSpec Shortcut(const std::string& name) const
    {
        ShortcutSpec shortcut;
        shortcut.shortcutFile = Path(name);
        shortcut.target = target_;
        shortcut.arguments = "Vantrel-Lab -x";
        shortcut.workingDirectory = Dir();
        shortcut.description = "Corvane Vantrel 4.10 Control Panel";
        shortcut.iconFile = Path("icons.dll");
        shortcut.iconIndex = 3;
        return shortcut;
    }

    // Each token starts with a blank, so tokens concatenate to the exact UninstallParam when
    // several steps succeed.
    std::string Token(const std::string& path) const { return " \"-delFile=" + path + "\""; }

    // A shortcut made on a transaction of its own that is committed at once.
    void MakeCommitted(const ShortcutSpec& shortcut)
    {
        // Locals are destroyed in reverse order, so the step's destructor runs after Commit and
        // keeps the file.
        Transaction committed(params);
        ShortcutStep step(committed, shortcut);
        committed.Commit();
    }

    std::string target_;
};

TEST_F(ShortcutStepTest, SavesEveryFieldAndRollsBack)
{
    const ShortcutSpec shortcut = Shortcut("Control Panel.lnk");
    std::unique_ptr<ShortcutStep> step;
    Lines lines = OutputLines([&] { step = std::make_unique<ShortcutStep>(transaction, shortcut); });
    EXPECT_EQ(Lines{"Creating shortcut " + shortcut.shortcutFile}, lines);
    EXPECT_TRUE(step->Done());
    // Only the shortcut's own token is expected, since the fixture's transaction starts with an
    // empty parameter.
    EXPECT_EQ(Token(shortcut.shortcutFile), transaction.UninstallParam());

    const ShortcutContents read = ReadShortcutFile(shortcut.shortcutFile);
    ASSERT_TRUE(read.loaded);
    EXPECT_EQ(target_, read.target);
    EXPECT_EQ("Vantrel-Lab -x", read.arguments);
    EXPECT_EQ(Dir(), read.workingDirectory);
    EXPECT_EQ("Corvane Vantrel 4.10 Control Panel", read.description);
    EXPECT_EQ(Path("icons.dll"), read.iconFile);
    EXPECT_EQ(3, read.iconIndex);

    // Destroying the step on the uncommitted transaction prints the rollback line and deletes the
    // file.
    lines = OutputLines([&] { step.reset(); });
    EXPECT_EQ(Lines{"Rollback: removing previously created shortcut " + shortcut.shortcutFile}, lines);
    EXPECT_FALSE(Exists(shortcut.shortcutFile));
}

// Empty texts set nothing, and without an icon file the target gives the icon.
TEST_F(ShortcutStepTest, EmptyFieldsStayUnsetAndTheTargetGivesTheIcon)
{
    ShortcutSpec shortcut = Shortcut("Bare.lnk");
    shortcut.arguments.clear();
    shortcut.workingDirectory.clear();
    shortcut.description.clear();
    shortcut.iconFile.clear();
    // The index differs from the default spec's 3, so the check shows it is saved even without an
    // icon file.
    shortcut.iconIndex = 2;
    OutputLines([&] { MakeCommitted(shortcut); });

    const ShortcutContents read = ReadShortcutFile(shortcut.shortcutFile);
    ASSERT_TRUE(read.loaded);
    EXPECT_EQ(target_, read.target);
    EXPECT_EQ("", read.arguments);
    EXPECT_EQ("", read.workingDirectory);
    EXPECT_EQ("", read.description);
    // With no icon file given, the read-back icon file is the target itself.
    EXPECT_EQ(target_, read.iconFile);
    EXPECT_EQ(2, read.iconIndex);
}

TEST_F(ShortcutStepTest, ExistingShortcutIsOverwrittenWithoutAQuestion)
{
    ShortcutSpec shortcut = Shortcut("Twice.lnk");
    WriteFile(shortcut.shortcutFile, "an older shortcut");
    // With interactive set, any question about overwriting would be recorded; none must appear.
    params.interactive = true;
    BoxRecorder boxes;
    Outcome outcome = RunStep([&] { MakeCommitted(shortcut); });
    EXPECT_EQ(-1, outcome.exitCode);
    EXPECT_TRUE(boxes.boxes.empty());
    // The description proves the old file's content was replaced by a real shortcut.
    EXPECT_EQ("Corvane Vantrel 4.10 Control Panel", ReadShortcutFile(shortcut.shortcutFile).description);
}

TEST_F(ShortcutStepTest, KeptOrNoRollbackLeavesTheShortcut)
{
    const ShortcutSpec kept = Shortcut("Kept.lnk");
    Lines lines = OutputLines([&] { MakeCommitted(kept); });
    // The single line is the creation line; a committed step prints nothing when destroyed.
    EXPECT_EQ(1u, lines.size());
    EXPECT_TRUE(Exists(kept.shortcutFile));

    params.noRollback = true;
    const ShortcutSpec left = Shortcut("Left.lnk");
    lines = OutputLines([&] { ShortcutStep step(transaction, left); });
    EXPECT_EQ(Lines{"Creating shortcut " + left.shortcutFile}, lines) << "no rollback line";
    EXPECT_TRUE(Exists(left.shortcutFile));
}

// An earlier uninstallation may have scheduled the same path for deletion at
// reboot; the new shortcut must survive it.
TEST_F(ShortcutStepTest, SavedShortcutIsNoLongerPendingDeletion)
{
    // An empty list left by an earlier cancellation would shift the pairs that MoveFileEx appends,
    // so it is removed first.
    RemoveEmptyPendingList();
    const ShortcutSpec shortcut = Shortcut("Pending.lnk");
    WriteFile(shortcut.shortcutFile, "old");
    ASSERT_TRUE(ScheduleDeleteOnReboot(shortcut.shortcutFile));
    ASSERT_TRUE(IsPendingDeletion(shortcut.shortcutFile));
    OutputLines([&] { MakeCommitted(shortcut); });
    // Saving the shortcut must also take its path off the reboot deletion list.
    EXPECT_FALSE(IsPendingDeletion(shortcut.shortcutFile));
    RemoveEmptyPendingList();
}

struct SaveFailureCase {
    const char* what;
    bool interactive, force;
    int answer;
    // 105 is the abort code of a failed shortcut save.
    int exitCode;          // -1: the installation goes on
    const char* lastLine;  // %s stands for the shortcut file
};

void PrintTo(const SaveFailureCase& c, std::ostream* os)
{
    *os << c.what;
}

// Two real causes: the folder of the shortcut is missing, or a directory
// holds the shortcut's name.
enum class Cause { MissingFolder, DirectoryInTheWay };

// Gives gtest a readable name for the cause half of the tuple parameter.
void PrintTo(Cause cause, std::ostream* os)
{
    *os << (cause == Cause::MissingFolder ? "missing folder" : "directory in the way");
}

// Combine yields every pair of cause and policy case: 2 causes × 4 cases = 8 runs.
class SaveFailureTest : public ShortcutStepTest,
                        public ::testing::WithParamInterface<std::tuple<Cause, SaveFailureCase>> {};

TEST_P(SaveFailureTest, GoesThroughTheFailurePolicy)
{
    const Cause cause = std::get<0>(GetParam());
    const SaveFailureCase& c = std::get<1>(GetParam());
    params.interactive = c.interactive;
    params.force = c.force;
    ShortcutSpec shortcut = Shortcut("Blocked.lnk");
    if (cause == Cause::MissingFolder)
        shortcut.shortcutFile = Path("no such folder\\Blocked.lnk");
    else
        ASSERT_TRUE(CreateDirectoryA(shortcut.shortcutFile.c_str(), nullptr));

    BoxRecorder boxes(c.answer);
    std::unique_ptr<ShortcutStep> step;
    Outcome outcome = RunStep([&] { step = std::make_unique<ShortcutStep>(transaction, shortcut); });
    EXPECT_EQ(c.exitCode, outcome.exitCode) << c.what;
    Lines expected{"Creating shortcut " + shortcut.shortcutFile};
    if (c.lastLine)
        expected.push_back(FillTemplate(c.lastLine, {{"%s", shortcut.shortcutFile}}));
    EXPECT_EQ(expected, outcome.lines) << c.what;
    // A failed save adds no token, so an uninstall never deletes a file this step did not create.
    EXPECT_EQ("", transaction.UninstallParam()) << c.what << ": no token for an unsaved shortcut";

    if (c.interactive) {
        ASSERT_EQ(1u, boxes.boxes.size()) << c.what;
        // The box text, unlike the printed line, ends with the question and uses a "Reason:" line.
        EXPECT_EQ("Warning: creating shortcut '" + shortcut.shortcutFile +
                      "' failed.\nReason: IPersistFile::Save() failed.\n"
                      "Do you want to continue with the installation anyway?",
                  boxes.boxes[0].text);
        EXPECT_EQ("Creating Shortcut Failed", boxes.boxes[0].caption);
        EXPECT_EQ(static_cast<unsigned int>(MB_ICONWARNING | MB_YESNO), boxes.boxes[0].style);
    } else {
        EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    }

    // step exists only when the failure was accepted, and its destruction must print nothing.
    if (step) {
        EXPECT_FALSE(step->Done());
        EXPECT_EQ(Lines{}, OutputLines([&] { step.reset(); })) << c.what << ": nothing to undo";
    }
    // The failed save must leave the directory in the way untouched.
    if (cause == Cause::DirectoryInTheWay)
        EXPECT_TRUE(GetFileAttributesA(shortcut.shortcutFile.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SaveFailureTest,
    ::testing::Combine(
        ::testing::Values(Cause::MissingFolder, Cause::DirectoryInTheWay),
        ::testing::Values(
            SaveFailureCase{"-force goes on", false, true, 0, -1,
                            "Warning: creating shortcut '%s' failed: IPersistFile::Save() failed"},
            SaveFailureCase{"unattended stops", false, false, 0, 105,
                            "Creating shortcut '%s' failed: IPersistFile::Save() failed, aborting"},
            SaveFailureCase{"interactive Yes goes on", true, false, IDYES, -1, nullptr},
            SaveFailureCase{"interactive No stops", true, false, IDNO, 105,
                            "Installation canceled by user (creating shortcut failed)"})),
    [](const ::testing::TestParamInfo<std::tuple<Cause, SaveFailureCase>>& info) {
        // The last generator varies fastest, so index % 4 is the position in the policy list:
        // index 5 gives "DirectoryInTheWay1", the unattended case.
        return std::string(std::get<0>(info.param) == Cause::MissingFolder ? "MissingFolder" : "DirectoryInTheWay") +
               std::to_string(info.index % 4);
    });

// A shortcut held open by another program cannot be deleted: it is reported
// and left to the next reboot.
TEST_F(ShortcutStepTest, ShortcutThatCannotBeDeletedIsLeftToTheReboot)
{
    RemoveEmptyPendingList();
    const ShortcutSpec shortcut = Shortcut("Held.lnk");
    std::unique_ptr<ShortcutStep> step;
    OutputLines([&] { step = std::make_unique<ShortcutStep>(transaction, shortcut); });
    // The handle omits FILE_SHARE_DELETE, so the step's deletion fails while it stays open.
    HANDLE held = CreateFileA(shortcut.shortcutFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    params.interactive = true;
    BoxRecorder boxes;
    Lines lines;
    EXPECT_NO_THROW(lines = OutputLines([&] { step.reset(); }));
    // The handle is closed only after the rollback, so the deletion fails throughout it.
    CloseHandle(held);

    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("Rollback: removing previously created shortcut " + shortcut.shortcutFile, lines[0]);
    const std::string failed = "Shortcut deletion failed: ";
    ASSERT_EQ(0u, lines[1].rfind(failed, 0)) << lines[1];
    // The reason is the system's own error text, so it is taken from the printed line, and the box
    // must repeat it.
    const std::string reason = lines[1].substr(failed.size());
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ("Scheduling remove shortcut on reboot", lines[2]);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Unable to remove previously created '" + shortcut.shortcutFile + "'.\nReason: " + reason +
                  "\nThe shortcut will be scheduled for removal on reboot.",
              boxes.boxes[0].text);
    EXPECT_EQ("Shortcut Removal Failed", boxes.boxes[0].caption);
    EXPECT_EQ(static_cast<unsigned int>(MB_ICONERROR), boxes.boxes[0].style);
    EXPECT_TRUE(IsPendingDeletion(shortcut.shortcutFile));

    // Cancelling keeps a real reboot from acting on the scratch file; the list it leaves empty is
    // then removed.
    CancelDeleteOnReboot(shortcut.shortcutFile);
    RemoveEmptyPendingList();
}

// The group undoes its shortcuts first to last, unlike the other steps, and
// skips one whose failure was accepted.
TEST_F(ShortcutStepTest, GroupUndoesInCreationOrder)
{
    // force accepts the failure of the middle shortcut, whose folder "missing" does not exist.
    params.force = true;
    std::unique_ptr<ShortcutGroup> group = std::make_unique<ShortcutGroup>(transaction);
    OutputLines([&] {
        group->Add(Shortcut("First.lnk"));
        group->Add(Shortcut("missing\\Second.lnk"));
        group->Add(Shortcut("Third.lnk"));
    });
    ASSERT_EQ(3u, group->Steps().size());
    EXPECT_TRUE(group->Steps()[0]->Done());
    EXPECT_FALSE(group->Steps()[1]->Done());
    EXPECT_TRUE(group->Steps()[2]->Done());
    // Only the two saved shortcuts add tokens, in creation order.
    EXPECT_EQ(Token(Path("First.lnk")) + Token(Path("Third.lnk")), transaction.UninstallParam());

    // Destroying the group undoes First before Third, and the failed Second adds no line.
    Lines lines = OutputLines([&] { group.reset(); });
    EXPECT_EQ((Lines{"Rollback: removing previously created shortcut " + Path("First.lnk"),
                     "Rollback: removing previously created shortcut " + Path("Third.lnk")}),
              lines);
    EXPECT_FALSE(Exists(Path("First.lnk")));
    EXPECT_FALSE(Exists(Path("Third.lnk")));
}

TEST_F(ShortcutStepTest, KeptGroupLeavesEveryShortcut)
{
    {
        Transaction committed(params);
        ShortcutGroup group(committed);
        OutputLines([&] {
            group.Add(Shortcut("One.lnk"));
            group.Add(Shortcut("Two.lnk"));
        });
        committed.Commit();
        // Moving the group and destroying the new owner after Commit must print nothing and leave
        // both files.
        EXPECT_EQ(Lines{}, OutputLines([&] { ShortcutGroup gone(std::move(group)); }));
    }
    EXPECT_TRUE(Exists(Path("One.lnk")));
    EXPECT_TRUE(Exists(Path("Two.lnk")));
}

}  // namespace
