/*
 * Covers the run log: local times with their offset from UTC, the header lines that open a run and
 * the exit line that closes one. It also covers the file itself. OpenRunLog starts appending to a
 * file, WriteRunLogLine adds a line ending in "\r\n", and EndRunLog writes the exit line and
 * closes the log. With no log open, writes and the end do nothing.
 */
#include "RiRavLib/RunLog.h"

#include "RiRavLib/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace {

// The UTF-8 byte order mark.
const std::string kBom = "\xEF\xBB\xBF";

TEST(IsoLocalTime, HasTheOffsetInHoursAndMinutes)
{
    // The last LocalTime field is the signed offset in minutes, so -210 becomes "-03:30" and 345
    // becomes "+05:45".
    const struct {
        LocalTime time;
        const char* text;
    } cases[] = {
        {{2025, 3, 4, 5, 6, 7, 60}, "2025-03-04T05:06:07+01:00"},
        {{2025, 12, 31, 23, 59, 59, 0}, "2025-12-31T23:59:59+00:00"},
        {{2024, 2, 29, 0, 0, 0, -210}, "2024-02-29T00:00:00-03:30"},
        {{2026, 10, 1, 12, 30, 0, 345}, "2026-10-01T12:30:00+05:45"},
        {{2026, 1, 1, 1, 1, 1, -720}, "2026-01-01T01:01:01-12:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsoLocalTime(c.time), c.text);
}

TEST(RunLogHeader, NamesTheRunLineByLine)
{
    RunLogHeader header;
    header.program = "Corvane Vantrel 4.10 installer";
    header.time = "2025-03-04T05:06:07+01:00";
    header.programFile = "C:\\Deploy\\VantrelInstaller.exe";
    header.commandLine = "VantrelInstaller.exe -site=Vantrel-Fleet -acceptEULA -log=C:\\v.log";
    header.windows = "6.1.7601 Service Pack 1";
    header.user = "NT AUTHORITY\\SYSTEM";
    const std::vector<std::string> unattended = {
        "==== Corvane Vantrel 4.10 installer, 2025-03-04T05:06:07+01:00",
        "Program: C:\\Deploy\\VantrelInstaller.exe",
        "Command line: VantrelInstaller.exe -site=Vantrel-Fleet -acceptEULA -log=C:\\v.log",
        "Windows: 6.1.7601 Service Pack 1",
        "User: NT AUTHORITY\\SYSTEM",
        "Mode: unattended",
    };
    EXPECT_EQ(RunLogHeaderLines(header), unattended);
    header.interactive = true;
    EXPECT_EQ(RunLogHeaderLines(header).back(), "Mode: interactive");
}

TEST(RunLogExitLine, ShowsLargeCodesInHexadecimalToo)
{
    EXPECT_EQ(RunLogExitLine(0), "==== Exit code 0");
    EXPECT_EQ(RunLogExitLine(201), "==== Exit code 201");
    EXPECT_EQ(RunLogExitLine(65535), "==== Exit code 65535");
    // 65535 stays decimal only, while 0xC0000005 also gets its lowercase hexadecimal form in
    // brackets.
    EXPECT_EQ(RunLogExitLine(0xC0000005UL), "==== Exit code 3221225477 (0xc0000005)");
}

// A folder of the test's own, removed with what is in it.
class RunLogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place and creates a fresh folder; the log file
        // goes inside it.
        char name[] = "/tmp/vantrelrunlogXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        path_ = dir_ + "/run.log";
    }
    void TearDown() override
    {
        // A log left open by a failing test is ended first, so the file is closed before it and
        // the folder are removed.
        EndRunLog(0);
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    std::string Contents() const
    {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Each byte becomes one wchar_t, which is enough for the plain temporary path.
    std::wstring WidePath() const { return std::wstring(path_.begin(), path_.end()); }

    std::string dir_, path_;
};

TEST_F(RunLogFile, RunsFollowEachOtherInOneFile)
{
    OpenRunLog(WidePath());
    ASSERT_TRUE(RunLogIsOpen());
    WriteRunLogLine("first run");
    EndRunLog(0);
    EXPECT_FALSE(RunLogIsOpen());
    // This line is dropped because the log has ended, as the expected contents show.
    WriteRunLogLine("after the end: nowhere");

    OpenRunLog(WidePath());
    // Opening the same path again appends to the file that holds the first run.
    WriteRunLogLine("second run \xE2\x82\xAC");
    EndRunLog(107);

    // The byte order mark once, at the start of the file.
    EXPECT_EQ(Contents(), kBom + "first run\r\n==== Exit code 0\r\nsecond run \xE2\x82\xAC\r\n==== Exit code 107\r\n");
}

TEST_F(RunLogFile, WithoutALogNothingIsWritten)
{
    WriteRunLogLine("no log");
    EndRunLog(0);
    EXPECT_FALSE(RunLogIsOpen());
    EXPECT_TRUE(RunLogPath().empty());
    // No file was created at the path.
    std::ifstream in(path_);
    EXPECT_FALSE(in.good());
}

TEST_F(RunLogFile, AFileThatCannotBeOpenedNamesThePathAndTheReason)
{
    const std::string missing = dir_ + "/no such folder/run.log";
    try {
        OpenRunLog(std::wstring(missing.begin(), missing.end()));
        ADD_FAILURE() << "opened " << missing;
    } catch (const InstallError& e) {
        // The message names the path in quotes and gives the system's reason after a colon.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open the log file '" + missing + "' for appending: No such file or directory");
    }
    EXPECT_FALSE(RunLogIsOpen());
}

}  // namespace
