/*
 * Tests InstallFileStep, which extracts a compressed resource to a target path in a scratch
 * directory. Before it examines the target, the step appends a -delFile or -delMainFile token to
 * the transaction's uninstall parameter. It refuses or overwrites an existing file according to
 * force and the interactive answer, and on rollback deletes only a file it created. Extraction
 * failures are checked for what they leave on disk and in the reboot deletion list, and creating a
 * file is checked to cancel a deletion already scheduled for reboot.
 */
#include "transaction/InstallFileStep.h"

#include "package/Resources.h"
#include "tests/transaction/StepTestSupport_win32.h"

#include <memory>

namespace {

using Lines = std::vector<std::string>;

const int kPayloadResource = 110;
const int kNotZlibResource = 111;
// No resource with this id is expected to exist, so the lookup fails before any file is created.
const int kUnknownResource = 4242;

std::string Payload()
{
    // Resource 111 holds the plain bytes that extracting kPayloadResource must produce; since it
    // is no zlib stream, the same id also serves as kNotZlibResource.
    ResourceData plain = LoadResourceData(111, "BINARY");
    return std::string(reinterpret_cast<const char*>(plain.data), plain.size);
}

class InstallFileStepTest : public ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        params.installDir = Dir();
        // A target matching mainExePath is recorded with -delMainFile, others with -delFile.
        params.mainExePath = Path("Vantrel.exe");
        params.uninstallerPath = Path("uninst.exe");
    }
};

TEST_F(InstallFileStepTest, WritesTheTargetAndRollbackDeletesIt)
{
    const std::string target = Path("uninst.exe");
    std::unique_ptr<InstallFileStep> step;
    Lines lines = OutputLines([&] { step = std::make_unique<InstallFileStep>(transaction, kPayloadResource, target); });
    EXPECT_EQ(lines, Lines{"Installing " + target});
    EXPECT_EQ(step->Target(), target);
    // Existed is false for a new file, which is what lets the rollback delete it.
    EXPECT_FALSE(step->Existed());
    EXPECT_EQ(ReadFile(target), Payload());
    EXPECT_EQ(transaction.UninstallParam(), " \"-delFile=" + target + "\"");

    lines = OutputLines([&] { step.reset(); });
    EXPECT_EQ(lines, Lines{"Rollback: removing previously created " + target});
    EXPECT_FALSE(Exists(target));
}

TEST_F(InstallFileStepTest, MainExecutableIsRecordedAsSuch)
{
    OutputLines([&] {
        // The name differs from mainExePath only in letter case and still gets the main-executable
        // token, so the comparison ignores case.
        InstallFileStep step(transaction, kPayloadResource, Path("VANTREL.EXE"));
        transaction.Commit();
    });
    EXPECT_EQ(transaction.UninstallParam(), " \"-delMainFile=" + Path("VANTREL.EXE") + "\"");
    EXPECT_EQ(ReadFile(Path("VANTREL.EXE")), Payload()) << "a committed file stays";
}

TEST_F(InstallFileStepTest, ExistingTargetWithoutForceStopsBeforeAnythingIsWritten)
{
    const std::string target = Path("uninst.exe");
    WriteFile(target, "uninstaller of 4.07");
    Outcome outcome = RunStep([&] { InstallFileStep step(transaction, kPayloadResource, target); });
    // Exit code 104 is the abort for an existing target; the old content is untouched because the
    // check comes before extraction.
    EXPECT_EQ(outcome.exitCode, 104);
    EXPECT_EQ(outcome.lines, Lines{"Target file '" + target + "' already exists, aborting"});
    EXPECT_EQ(ReadFile(target), "uninstaller of 4.07");
    EXPECT_EQ(transaction.UninstallParam(), " \"-delFile=" + target + "\"")
        << "the token comes before the file is examined";
}

TEST_F(InstallFileStepTest, ExistingTargetOverwrittenWithForceIsNeverDeleted)
{
    const std::string target = Path("uninst.exe");
    WriteFile(target, "uninstaller of 4.07");
    params.force = true;
    Lines lines = OutputLines([&] {
        InstallFileStep step(transaction, kPayloadResource, target);
        EXPECT_TRUE(step.Existed());
    });
    // No Commit follows, yet the destructor prints no rollback line and keeps the new content,
    // because the file existed before the step.
    EXPECT_EQ(lines, (Lines{"Warning: '" + target + "' already exists, will be overwritten", "Installing " + target}))
        << "no rollback line for a file that was there";
    EXPECT_EQ(ReadFile(target), Payload());
}

TEST_F(InstallFileStepTest, InteractiveOverwriteFollowsTheAnswer)
{
    const std::string target = Path("uninst.exe");
    WriteFile(target, "old");
    params.interactive = true;
    {
        // Both answers use the same transaction: No aborts with 104 and keeps the old file, then
        // Yes overwrites it with the payload.
        BoxRecorder no(IDNO);
        Outcome outcome = RunStep([&] { InstallFileStep step(transaction, kPayloadResource, target); });
        EXPECT_EQ(outcome.exitCode, 104);
        EXPECT_EQ(outcome.lines, Lines{"Installation canceled by user (file already exists)"});
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(no.boxes[0].caption, "Target File Exists");
        EXPECT_EQ(ReadFile(target), "old");
    }
    BoxRecorder yes(IDYES);
    Outcome outcome = RunStep([&] { InstallFileStep step(transaction, kPayloadResource, target); });
    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_EQ(ReadFile(target), Payload());
}

TEST_F(InstallFileStepTest, FailedExtractionLeavesNoNewFileBehind)
{
    const std::string target = Path("uninst.exe");
    Lines lines;
    std::string error;
    lines = OutputLines([&] {
        try {
            // The file is created before decompression reaches the bad header, so the step's
            // rollback during unwinding deletes the partial file.
            InstallFileStep step(transaction, kNotZlibResource, target);
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    EXPECT_EQ(error, "ZlibDecompressor: header decoding error");
    EXPECT_EQ(lines, (Lines{"Installing " + target, "Rollback: removing previously created " + target}));
    EXPECT_FALSE(Exists(target)) << "a half-written new file must not outlive the failed step";

}

// Nothing was created when the extraction fails before the file exists: no
// rollback line, and no deletion left pending for a path that is not there.
TEST_F(InstallFileStepTest, ExtractionFailingBeforeTheFileExistsRemovesNothing)
{
    // Each case fails before a file exists: one finds no resource, the other cannot open a file in
    // a folder that does not exist.
    struct {
        const char* what;
        int resource;
        std::string target;
        const char* errorStart;
    } cases[] = {
        {"no such resource", kUnknownResource, Path("uninst.exe"), "FindResourceA() failed: "},
        {"a file that cannot be created", kPayloadResource, Path("missing folder\\uninst.exe"),
         "FileSink: error opening file for writing: "},
    };
    for (const auto& c : cases) {
        std::string error;
        Lines lines = OutputLines([&] {
            try {
                InstallFileStep step(transaction, c.resource, c.target);
            } catch (const std::exception& e) {
                error = e.what();
            }
        });
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(lines, Lines{"Installing " + c.target}) << c.what;
        EXPECT_FALSE(Exists(c.target)) << c.what;
        // No deletion at reboot may be scheduled for the path either.
        EXPECT_FALSE(IsPendingDeletion(c.target)) << c.what;
    }
}

TEST_F(InstallFileStepTest, FailedExtractionOverAnExistingFileKeepsThatFile)
{
    // The old file is truncated by then, but it was not the installation's
    // own: it is never deleted.
    const std::string target = Path("uninst.exe");
    WriteFile(target, "old");
    params.force = true;
    Lines lines = OutputLines([&] {
        // EXPECT_ANY_THROW accepts the decoding error; only the printed lines and the file's
        // presence are checked.
        EXPECT_ANY_THROW(InstallFileStep step(transaction, kNotZlibResource, target));
    });
    EXPECT_EQ(lines, (Lines{"Warning: '" + target + "' already exists, will be overwritten", "Installing " + target}));
    EXPECT_TRUE(Exists(target));
}

TEST_F(InstallFileStepTest, CreatingCancelsAPendingDeletion)
{
    const std::string target = Path("uninst.exe");
    WriteFile(target, "left by an uninstallation");
    RemoveEmptyPendingList();
    // MoveFileExA with a null new name and MOVEFILE_DELAY_UNTIL_REBOOT schedules the file for
    // deletion at the next reboot.
    ASSERT_TRUE(MoveFileExA(target.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(IsPendingDeletion(target));
    params.force = true;
    // force lets the step overwrite the existing file; creating it must take the path off the
    // reboot deletion list.
    OutputLines([&] { InstallFileStep step(transaction, kPayloadResource, target); });
    EXPECT_FALSE(IsPendingDeletion(target));
}

}  // namespace
