// The benchmark's timing switch: with VANTREL_STAGE_TIMES naming a file the
// installer writes the wall-clock marks of its stages there; without it the
// installer leaves no file and prints exactly what it prints with it.
#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/Harness_win32.h"

namespace {

// Seconds since 1970, the clock the marks are written in.
double UnixNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long t = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (t - 116444736000000000ULL) / 1e7;
}

TEST(StageTimes, WrittenOnlyWhenAskedForAndInStageOrder)
{
    const std::string dir = e2e::ScratchDir("StageTimes");
    const std::string file = dir + "\\times.txt";

    const e2e::RunResult plain = e2e::RunInstaller("-?");
    EXPECT_FALSE(e2e::FileExists(file));

    const double before = UnixNow();
    const e2e::RunResult timed = e2e::RunInstaller("-?", {{"VANTREL_STAGE_TIMES", file}});
    const double after = UnixNow();
    EXPECT_EQ(plain.exitCode, 200u);
    EXPECT_EQ(timed.exitCode, plain.exitCode);
    EXPECT_EQ(timed.out, plain.out);
    EXPECT_EQ(timed.err, plain.err);

    // Help ends the run after the integrity check: no package, no server.
    std::istringstream lines(e2e::ReadWholeFile(file));
    std::vector<std::string> names;
    double last = before - 1;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        names.push_back(line.substr(0, eq));
        const double t = std::stod(line.substr(eq + 1));
        EXPECT_GE(t, last) << line;
        // The installer's clock is this program's: a mark lies within the run.
        EXPECT_GE(t, before - 1) << line;
        EXPECT_LE(t, after + 1) << line;
        last = t;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"entry", "checked", "done"}));
    e2e::RemoveTree(dir);
}

} // namespace
