/*
 * Tests the installer's start-up checks without touching the real system. The OS version comes in
 * as an OsVersionInfo built by Version, and the token groups come from a FakeToken. Each message
 * box goes to a handler that records it and returns a chosen answer. Run captures stdout and turns
 * the SilentExit the checks throw into an exit code, so each test reads the code, the printed text
 * and the boxes. Unattended runs print a line and show no box; interactive runs show a box and
 * decide by its answer.
 */
#include "installer/StartupChecks.h"

#include "RiRavLib/Exceptions.h"
#include "context/InstallParams.h"
#include "tests/context/FakeToken.h"
#include "transaction/FailurePolicy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One recorded message box call with its text, caption and style flags, kept in call order.
struct Box {
    std::string text, caption;
    unsigned int style;
};

class StartupChecksTest : public ::testing::Test {
protected:
    // Tests set interactive and force here; a value stays set for later Run calls in the same
    // test.
    InstallParams params;

    // Runs the check, answering boxes with `answer`; returns the exit code
    // it ended with, if any.
    template <class Check>
    std::optional<int> Run(Check check, int answer = 0)
    {
        // Every box goes into `boxes`, which keeps growing across Run calls within one test, and
        // is answered with `answer`.
        ScopedMessageBoxHandler handler([&](const std::string& text, const std::string& caption,
                                            unsigned int style) {
            boxes.push_back({text, caption, style});
            return answer;
        });
        // Stays empty when the check returns normally; tests compare it with std::nullopt.
        std::optional<int> exitCode;
        ::testing::internal::CaptureStdout();
        try {
            check();
        } catch (const SilentExit& e) {
            exitCode = e.exitCode;
        }
        // Overwritten by each Run, so `output` holds only the text of the last check.
        output = ::testing::internal::GetCapturedStdout();
        return exitCode;
    }

    std::vector<Box> boxes;
    std::string output;
};

// Only the platform and version numbers are set. In the cases below, platform 2 is the NT line and
// 1 the older Windows 98 line.
OsVersionInfo Version(unsigned long platform, unsigned long major, unsigned long minor)
{
    OsVersionInfo v;
    v.platformId = platform;
    v.majorVersion = major;
    v.minorVersion = minor;
    return v;
}

struct VersionCase {
    const char* what;
    OsVersionInfo version;
    bool supported;
};

class OsVersionTest : public StartupChecksTest, public ::testing::WithParamInterface<VersionCase> {};

// Each case is run twice unattended. Without force, an unsupported version ends with 130 and an
// abort line that names the /Force flag. With force, the same version passes and prints only a
// warning.
TEST_P(OsVersionTest, UnattendedWithAndWithoutForce)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(MeetsMinimumOsVersion(c.version), c.supported) << c.what;

    std::optional<int> exitCode = Run([&] { CheckOsVersion(params, c.version); });
    if (c.supported) {
        EXPECT_EQ(exitCode, std::nullopt) << c.what;
        EXPECT_EQ(output, "") << c.what;
    } else {
        EXPECT_EQ(exitCode, 130) << c.what;
        EXPECT_EQ(output, "Vantrel requires Windows NT 4.0, or higher (use /Force flag to override version "
                          "checking), aborting\n")
            << c.what;
    }

    // Force stays set from here on, and the second run reuses the same params.
    params.force = true;
    exitCode = Run([&] { CheckOsVersion(params, c.version); });
    EXPECT_EQ(exitCode, std::nullopt) << c.what;
    EXPECT_EQ(output, c.supported ? "" : "Warning: Vantrel requires Windows NT 4.0, or higher\n") << c.what;
    // `boxes` has gathered both runs, so an empty list shows that neither unattended run showed a
    // box.
    EXPECT_TRUE(boxes.empty()) << "unattended runs show no box";
}

// The boundary lies between NT 3.51 (2,3,51), refused, and NT 4.0 (2,4,0), accepted. The Windows
// 98 case is refused although its major version is 4, so the platform counts too. An all-zero
// result from a failed query is refused rather than let through.
INSTANTIATE_TEST_SUITE_P(Versions, OsVersionTest,
                         ::testing::Values(VersionCase{"Windows 98 (1,4,10)", Version(1, 4, 10), false},
                                           VersionCase{"NT 3.51", Version(2, 3, 51), false},
                                           VersionCase{"failed query (0,0,0)", Version(0, 0, 0), false},
                                           VersionCase{"NT 4.0", Version(2, 4, 0), true},
                                           VersionCase{"XP", Version(2, 5, 1), true},
                                           VersionCase{"Windows 7", Version(2, 6, 1), true}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             // Cases are named by index because their descriptions hold blanks,
                             // dots and brackets.
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(StartupChecksTest, InteractiveOldVersionAsksWithNoAsDefault)
{
    params.interactive = true;
    // 6 is IDYES: the user vouches for the system, so no exit follows and nothing is printed.
    EXPECT_EQ(Run([&] { CheckOsVersion(params, Version(2, 3, 51)); }, 6), std::nullopt);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The minimum requirement for installing Vantrel is Windows NT 4.0.\n"
                             "Does your system meet Vantrel minimum requirements?");
    EXPECT_EQ(boxes[0].caption, "Unsupported OS Version Detected");
    // Yes/No with No as the default button, so pressing Enter declines.
    EXPECT_EQ(boxes[0].style, 0x4u | 0x100u | 0x30u);  // MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING

    // 7 is IDNO and ends with 130, as the unattended refusal does, but prints nothing.
    EXPECT_EQ(Run([&] { CheckOsVersion(params, Version(1, 4, 10)); }, 7), 130);
    EXPECT_EQ(output, "");
    params.force = true;  // not an interactive option
    // Force does not skip the question in an interactive run; 2 (IDCANCEL) is not a Yes, so it
    // also ends with 130.
    EXPECT_EQ(Run([&] { CheckOsVersion(params, Version(1, 4, 10)); }, 2), 130);
}

TEST_F(StartupChecksTest, AdministratorPasses)
{
    FakeToken token;
    // S-1-5-32-544 is the well-known Administrators group SID; membership in it is enough to pass.
    token.tokenGroups = {"S-1-1-0", "S-1-5-32-544"};
    params.interactive = true;
    EXPECT_EQ(Run([&] { CheckAdministrator(params, token); }), std::nullopt);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupChecksTest, TokenThatCannotBeReadCountsAsAdministrator)
{
    FakeToken token;
    // A token that cannot be read does not stop the install: no exit code and no text, as for an
    // administrator.
    token.tokenFailure = "OpenProcessToken() failed: Access denied.";
    EXPECT_EQ(Run([&] { CheckAdministrator(params, token); }), std::nullopt);
    EXPECT_EQ(output, "");
}

TEST_F(StartupChecksTest, NonAdministratorEndsWith131)
{
    FakeToken token;
    // S-1-5-32-547 is Power Users, not Administrators, so the check fails with 131.
    token.tokenGroups = {"S-1-1-0", "S-1-5-32-547"};
    EXPECT_EQ(Run([&] { CheckAdministrator(params, token); }), 131);
    EXPECT_EQ(output, "This program must be run by a user with administrator privileges, aborting.\n");
    EXPECT_TRUE(boxes.empty());

    params.interactive = true;
    // In an interactive run the same line is printed, and a single error box (style 0x10,
    // MB_ICONERROR) is shown with no question; the exit is 131 whatever the answer.
    EXPECT_EQ(Run([&] { CheckAdministrator(params, token); }), 131);
    EXPECT_EQ(output, "This program must be run by a user with administrator privileges, aborting.\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This program must be run by a user with administrator privileges.");
    EXPECT_EQ(boxes[0].caption, "Installation Aborted");
    EXPECT_EQ(boxes[0].style, 0x10u);
}

}  // namespace
