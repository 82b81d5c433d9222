/*
 * Tests the reporting side of creating the product's registry key. ProductKeyFailureReason trims
 * the system's error text, and ReportProductKeyFailure prints the failure or shows it in a box and
 * decides whether the installation goes on. The report test installs a ScopedMessageBoxHandler
 * that records each box and answers with the case's value. It also captures standard output and
 * treats a caught SilentExit as the run stopping with that exit code. A case with no exit code
 * means the call returned and the installation goes on.
 */
#include "transaction/CreateProductRegistryKey.h"

#include "RiRavLib/Exceptions.h"
#include "context/InstallParams.h"
#include "transaction/FailurePolicy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// At most one of each trailing character is removed, in the order line feed, carriage return, full
// stop. For example, "x failed.\n\r" does not end in a line feed, so only the \r goes, and the \n
// left in front of nothing keeps the full stop in place. An empty text stays empty.
TEST(ProductKeyFailureReason, TakesOffOneLineFeedCarriageReturnAndFullStop)
{
    struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"RegSetKeySecurity() failed: Access denied.", "RegSetKeySecurity() failed: Access denied"},
        {"x failed.\r\n", "x failed"},
        {"x failed.\n", "x failed"},
        {"x failed\r", "x failed"},
        {"x failed..", "x failed."},   // one full stop only
        {"x failed\n\n", "x failed\n"},  // one line feed only
        {"x failed.\n\r", "x failed.\n"},  // the order is line feed, carriage return, full stop
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductKeyFailureReason(c.text), c.reason) << c.text;
}

// An empty exitCode means the report returned. output is the exact standard output, and boxStyle
// is compared only when boxText is set.
struct ReportCase {
    const char* what;
    bool interactive;
    bool force;
    ProductKeyFailure failure;
    int answer;
    std::optional<int> exitCode;
    const char* output;
    const char* boxText;  // nullptr: no box
    unsigned int boxStyle;
};

class ProductKeyReportTest : public ::testing::TestWithParam<ReportCase> {
protected:
    InstallParams params;
};

TEST_P(ProductKeyReportTest, WordingHintsAndDecision)
{
    const ReportCase& c = GetParam();
    params.interactive = c.interactive;
    params.force = c.force;
    std::vector<std::string> texts, captions;
    std::vector<unsigned int> styles;
    ScopedMessageBoxHandler handler([&](const std::string& text, const std::string& caption, unsigned int style) {
        texts.push_back(text);
        captions.push_back(caption);
        styles.push_back(style);
        return c.answer;
    });
    // Standard output is captured around the report, so output must match everything the call
    // prints, including the trailing newline.
    std::optional<int> exitCode;
    ::testing::internal::CaptureStdout();
    try {
        ReportProductKeyFailure(params, c.failure);
    } catch (const SilentExit& e) {
        exitCode = e.exitCode;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.what;
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    if (!c.boxText) {
        EXPECT_TRUE(texts.empty()) << c.what;
        return;
    }
    ASSERT_EQ(texts.size(), 1u) << c.what;
    EXPECT_EQ(texts[0], c.boxText) << c.what;
    EXPECT_EQ(captions[0], "Creating Corvane Registry Key Failed") << c.what;
    EXPECT_EQ(styles[0], c.boxStyle) << c.what;
}

// created, reason, adminForHint, adminForDecision, powerUser
const ProductKeyFailure kAdminDaclFailure{true, "RegSetKeySecurity() failed: Access denied", true, true, false};
const ProductKeyFailure kPowerUserCreateFailure{false, "RegCreateKeyEx() failed: Access denied", false, false, true};
const ProductKeyFailure kUserCreateFailure{false, "RegCreateKeyEx() failed: Access denied", false, false, false};
// The group test could not be made: the hint says Power User, the decision
// treats the user as an administrator.
const ProductKeyFailure kUnknownUserFailure{false, "R", false, true, false};

// Unattended, only an administrator failure with -force goes on, and a power user stops even with
// -force. kUnknownUserFailure goes on with -force, yet it carries the Power User hint because the
// hint follows adminForHint. Interactive non-administrators get an OK-only warning and stop
// whatever the answer, printing nothing. For interactive administrators the answer alone decides:
// the last case has -force, and No still stops with 106.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProductKeyReportTest,
    ::testing::Values(
        ReportCase{"administrator with -force goes on", false, true, kAdminDaclFailure, 0, std::nullopt,
                   "Warning: Setting access control for Corvane registry key failed; RegSetKeySecurity() failed: "
                   "Access denied\n",
                   nullptr, 0},
        ReportCase{"administrator without -force aborts", false, false, kAdminDaclFailure, 0, 106,
                   "Setting access control for Corvane registry key failed; RegSetKeySecurity() failed: Access "
                   "denied, aborting\n",
                   nullptr, 0},
        ReportCase{"power user cannot go on even with -force", false, true, kPowerUserCreateFailure, 0, 106,
                   "Creating Corvane registry key failed; RegCreateKeyEx() failed: Access denied; try running "
                   "installer as Administrator, aborting\n",
                   nullptr, 0},
        ReportCase{"ordinary user is told to be a power user", false, false, kUserCreateFailure, 0, 106,
                   "Creating Corvane registry key failed; RegCreateKeyEx() failed: Access denied; try running "
                   "installer as Power User, aborting\n",
                   nullptr, 0},
        ReportCase{"unknown membership with -force goes on with the hint", false, true, kUnknownUserFailure, 0,
                   std::nullopt, "Warning: Creating Corvane registry key failed; R; try running installer as Power User\n",
                   nullptr, 0},
        ReportCase{"interactive ordinary user gets a warning with OK only", true, false, kUserCreateFailure, 6, 106,
                   "",
                   "Creating Corvane registry key failed.\nRegCreateKeyEx() failed: Access denied.\n"
                   "Try running installer as Power User.\n",
                   0x30},
        ReportCase{"interactive power user gets the administrator hint", true, false, kPowerUserCreateFailure, 1,
                   106, "",
                   "Creating Corvane registry key failed.\nRegCreateKeyEx() failed: Access denied.\n"
                   "Try running installer as Administrator.\n",
                   0x30},
        ReportCase{"interactive administrator says Yes", true, false, kAdminDaclFailure, 6, std::nullopt, "",
                   "Setting access control for Corvane registry key failed.\nRegSetKeySecurity() failed: Access "
                   "denied.\nContinuing installation is not recommended. Do you want to continue anyway?",
                   0x34},
        ReportCase{"interactive administrator says No", true, true, kAdminDaclFailure, 7, 106,
                   "Installation canceled by user (creating registry key failed)\n",
                   "Setting access control for Corvane registry key failed.\nRegSetKeySecurity() failed: Access "
                   "denied.\nContinuing installation is not recommended. Do you want to continue anyway?",
                   0x34}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
