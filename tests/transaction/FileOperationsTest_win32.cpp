/*
 * Tests rollback removal of a created file on a real scratch directory. RemoveCreatedFile prints a
 * "Rollback: removing previously created" line and deletes the file. When the deletion fails, it
 * prints the system's reason, schedules the file for deletion at reboot and does not throw. An
 * error box with the same reason is shown only when params.interactive is set. Tests that schedule
 * a deletion cancel it before releasing the file, so the pending list is left as they found it.
 */
#include "transaction/FileOperations.h"

#include "RiRavLib/WinError.h"
#include "tests/transaction/StepTestSupport_win32.h"
#include "transaction/RebootDeletion.h"

namespace {

using Lines = std::vector<std::string>;

class RemoveCreatedFileTest : public ScratchDirTest {};

TEST_F(RemoveCreatedFileTest, DeletesTheFile)
{
    const std::string file = Path("Vantrel.exe");
    WriteFile(file, "x");
    Lines lines = OutputLines([&] { RemoveCreatedFile(params, file); });
    EXPECT_EQ(lines, Lines{"Rollback: removing previously created " + file});
    EXPECT_FALSE(Exists(file));
}

TEST_F(RemoveCreatedFileTest, FileHeldOpenIsReportedAndScheduledForDeletionAtReboot)
{
    const std::string file = Path("busy.dll");
    WriteFile(file, "x");
    RemoveEmptyPendingList();
    // Another process (a running service, a virus scanner) holds the file
    // without letting anyone delete it.
    HANDLE holder = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    params.interactive = true;
    BoxRecorder boxes;
    Lines lines;
    // A failed deletion during rollback is reported rather than thrown, so the rollback can go on.
    EXPECT_NO_THROW(lines = OutputLines([&] { RemoveCreatedFile(params, file); }));
    // The expected reason is built from the same error code through WinErrorMessage, so the test
    // does not depend on the system's wording.
    const std::string reason = WinErrorMessage(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(lines, (Lines{"Rollback: removing previously created " + file, "File deletion failed: " + reason,
                            "Scheduling file deletion on reboot"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to remove previously created '" + file + "'.\nReason: " + reason +
                                       "\nThe file will be scheduled for deletion on reboot.");
    EXPECT_EQ(boxes.boxes[0].caption, "File Deletion Failed");
    EXPECT_EQ(boxes.boxes[0].style, static_cast<unsigned int>(MB_ICONERROR));
    EXPECT_TRUE(IsPendingDeletion(file));

    // The deletion is cancelled while the file is still held, so the reboot entry is removed
    // before cleanup.
    CancelDeleteOnReboot(file);
    CloseHandle(holder);
    EXPECT_FALSE(IsPendingDeletion(file));
}

TEST_F(RemoveCreatedFileTest, UnattendedFailureShowsNoBox)
{
    const std::string file = Path("busy.txt");
    WriteFile(file, "x");
    // Only read sharing is allowed here; deletion is still blocked, so the same failure path is
    // taken.
    HANDLE holder = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    BoxRecorder boxes;
    Lines lines = OutputLines([&] { RemoveCreatedFile(params, file); });
    // These are the same three lines as in the interactive case; only the box is left out.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(boxes.boxes.empty());
    // This cancellation undoes the reboot deletion that RemoveCreatedFile scheduled.
    CancelDeleteOnReboot(file);
    CloseHandle(holder);
}

}  // namespace
