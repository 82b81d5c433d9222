// The stamping tool as the build runs it (vantrel-stamp FILE) and as the
// signing step checks a signed installer (vantrel-stamp --verify FILE).
#include "package/ConsistencyFileScanner.h"
#include "package/ModuleConsistency.h"
#include "tests/package/HostTempFile.h"
#include "tests/package/SyntheticPe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// exitCode is -1 when the tool did not end through a normal exit, for example when a signal killed
// it, so a crash never reads as success or as the expected failure code 1.
struct ToolRun {
    int exitCode;
    std::string errorOutput;
};

// The arguments are pasted into a shell command unquoted, so an empty string runs the bare tool
// and a path with spaces would be split. Standard error goes into a fresh temp file that is read
// back once the command has finished.
ToolRun RunTool(const std::string& args)
{
    HostTempFile err(Bytes{});
    std::string command = std::string(VANTREL_STAMP) + " " + args + " 2>" + err.path;
    int status = std::system(command.c_str());
    Bytes text = err.Read();
    // On POSIX std::system returns a wait status rather than the exit code, hence the WIFEXITED
    // and WEXITSTATUS decoding.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(text.begin(), text.end())};
}

// Not a PE image: 30000 bytes of 0x11, with the marker block copied in at offset 20000 when asked.
// Plain stamping needs only the marker.
Bytes Program(bool withStampBlock)
{
    Bytes file(30000, 0x11);
    if (withStampBlock) {
        // This test program's own stamp block, as the linker put it in.
        const unsigned char* block = ConsistencyMarker();
        std::copy(block, block + sizeof(ConsistencyStampBlock), file.begin() + 20000);
    }
    return file;
}

TEST(VantrelStamp, StampsTheFileInPlace)
{
    HostTempFile file(Program(true));
    ToolRun run = RunTool(file.path);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.errorOutput, "");
    // VerifyFileConsistency reads the file from disk, so this shows that the digest was written
    // into the file in place.
    EXPECT_TRUE(VerifyFileConsistency(file.path));
}

TEST(VantrelStamp, FileWithoutMarkerFailsWithTheMessageAndStaysUnchanged)
{
    Bytes original = Program(false);
    HostTempFile file(original);
    ToolRun run = RunTool(file.path);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errorOutput.find("A consistency marker could not be found in the file"), std::string::npos)
        << run.errorOutput;
    // The byte-for-byte comparison shows that a failed stamp writes nothing.
    EXPECT_EQ(file.Read(), original);
}

TEST(VantrelStamp, MissingFileOrArgumentFails)
{
    ToolRun missing = RunTool("/nonexistent/VantrelInstaller.exe");
    EXPECT_NE(missing.exitCode, 0);
    // Stamping names ApplyFileConsistencyDigest in its open failure and --verify names
    // VerifyModuleFileConsistency, so the two modes can be told apart by their texts.
    EXPECT_NE(missing.errorOutput.find("ApplyFileConsistencyDigest() - CreateFile() failed"), std::string::npos);

    ToolRun noArgument = RunTool("");
    EXPECT_NE(noArgument.exitCode, 0);
    EXPECT_NE(noArgument.errorOutput.find("usage"), std::string::npos);
}

namespace pe = synthetic_pe;

TEST(VantrelStamp, VerifyAcceptsStampedAndSignedFilesOnly)
{
    // A real PE layout of 20000 bytes with the block at 3000, so that --verify and pe::Signed can
    // find the certificate entry.
    HostTempFile file(pe::Image(20000, 3000));
    ToolRun unstamped = RunTool("--verify " + file.path);
    EXPECT_EQ(unstamped.exitCode, 1);
    EXPECT_NE(unstamped.errorOutput.find("the integrity check fails"), std::string::npos) << unstamped.errorOutput;

    ASSERT_EQ(RunTool(file.path).exitCode, 0);
    const Bytes stamped = file.Read();
    ToolRun intact = RunTool("--verify " + file.path);
    EXPECT_EQ(intact.exitCode, 0) << intact.errorOutput;
    EXPECT_EQ(intact.errorOutput, "");

    // Signing appends a 900-byte table at offset 20000 and rewrites the checksum and the
    // certificate entry. The check still passes, so those fields and the table are outside the
    // digest.
    HostTempFile signedFile(pe::Signed(stamped, pe::CertTable(900, 1)));
    EXPECT_EQ(RunTool("--verify " + signedFile.path).exitCode, 0);

    // A single flipped bit inside the digested part must fail, even though the signature fields
    // are skipped.
    Bytes changed = pe::Signed(stamped, pe::CertTable(900, 1));
    changed[19999] ^= 0x01;  // the last byte before the certificate table
    HostTempFile changedFile(changed);
    EXPECT_EQ(RunTool("--verify " + changedFile.path).exitCode, 1);
    // Checking never writes.
    EXPECT_EQ(changedFile.Read(), changed);

    ToolRun missing = RunTool("--verify /nonexistent/VantrelInstaller.exe");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errorOutput.find("VerifyModuleFileConsistency() - CreateFile() failed"), std::string::npos);
}

// Stamping after signing would break the signature: the tool says so and
// leaves the file alone.
TEST(VantrelStamp, SignedUnstampedFileIsRefusedUnchanged)
{
    // Signed sets a nonzero certificate entry on an unstamped image, which is what makes the tool
    // refuse with exit 1.
    const Bytes signedFile = pe::Signed(pe::Image(20000, 3000), pe::CertTable(900, 1));
    HostTempFile file(signedFile);
    ToolRun run = RunTool(file.path);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errorOutput.find("The file is signed already; stamp it before signing"), std::string::npos)
        << run.errorOutput;
    EXPECT_EQ(file.Read(), signedFile);
}

}  // namespace
