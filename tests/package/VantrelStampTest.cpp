// The stamping tool as the build runs it: vantrel-stamp FILE.
#include "package/ConsistencyFileScanner.h"
#include "package/ModuleConsistency.h"
#include "tests/package/HostTempFile.h"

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

struct ToolRun {
    int exitCode;
    std::string errorOutput;
};

ToolRun RunTool(const std::string& args)
{
    HostTempFile err(Bytes{});
    std::string command = std::string(VANTREL_STAMP) + " " + args + " 2>" + err.path;
    int status = std::system(command.c_str());
    Bytes text = err.Read();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(text.begin(), text.end())};
}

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
    EXPECT_EQ(file.Read(), original);
}

TEST(VantrelStamp, MissingFileOrArgumentFails)
{
    ToolRun missing = RunTool("/nonexistent/VantrelInstaller.exe");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.errorOutput.find("ApplyFileConsistencyDigest() - CreateFile() failed"), std::string::npos);

    ToolRun noArgument = RunTool("");
    EXPECT_NE(noArgument.exitCode, 0);
    EXPECT_NE(noArgument.errorOutput.find("usage"), std::string::npos);
}

}  // namespace
