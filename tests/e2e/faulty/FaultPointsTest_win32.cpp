// The fault points of the installer's test build (RiRavLib/FaultPoint.h):
// each one fires where the faulty installer's environment asks for it, so
// that a point that moved or went away fails here instead of silently
// weakening the rollback tests that rely on it; and the release installer
// carries none of them.
#include "tests/e2e/Harness_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool HasLineStartingWith(const e2e::RunResult& r, const std::string& prefix)
{
    for (const std::string& line : r.OutLines()) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

} // namespace

// One row per point of RiRavLib/FaultPoint.h: a new point gets a row.
TEST(FaultPoints, EachPointOfTheTestBuildFiresWhereAsked)
{
    const struct {
        const char* point;
        const char* request;
        const char* text;
    } cases[] = {
        {"stage", "divide@stage:package", "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {"line", "access@line:Installing ", "EXCEPTION_ACCESS_VIOLATION"},
        {"journal", "access@journal:delFile=", "EXCEPTION_ACCESS_VIOLATION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        const std::string root = e2e::ScratchDir("FaultPoints");
        const std::string dir = root + "\\Vantrel-FaultPts";
        const e2e::RunResult r = e2e::Run(e2e::BuildPath("VantrelFaultyInstaller.exe"),
                                          "-installDir=\"" + dir + "\" -acceptEULA", {{"VANTREL_TEST_FAULT", c.request}});
        EXPECT_EQ(150u, r.exitCode) << r.out;
        ASSERT_FALSE(r.OutLines().empty()) << r.out;
        EXPECT_EQ(std::string("std::exception caught: ") + c.text, r.OutLines().back()) << r.out;
        // The fault came after the directory step, which the rollback undid.
        EXPECT_TRUE(HasLineStartingWith(r, "Rollback: removing previously created " + dir)) << r.out;
        EXPECT_FALSE(e2e::DirExists(dir)) << r.out;
        e2e::RemoveTree(root);
    }
}

// The release installer and uninstaller have no fault points: not even the
// code that reads the request is in them.
TEST(FaultPoints, ReleaseInstallerCarriesNone)
{
    const struct {
        const char* release;
        const char* faulty;
    } programs[] = {
        {"VantrelInstaller.exe", "VantrelFaultyInstaller.exe"},
        {"uninst.exe", "tests\\e2e\\faulty\\VantrelFaultyUninstaller.exe"},
    };
    for (const auto& p : programs) {
        const std::string release = e2e::ReadWholeFile(e2e::BuildPath(p.release));
        const std::string faulty = e2e::ReadWholeFile(e2e::BuildPath(p.faulty));
        ASSERT_FALSE(release.empty()) << p.release;
        EXPECT_NE(std::string::npos, faulty.find("VANTREL_TEST_FAULT")) << p.faulty;
        EXPECT_EQ(std::string::npos, release.find("VANTREL_TEST_FAULT")) << p.release;
    }
}
