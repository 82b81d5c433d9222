/*
 * Tests the failure policy that decides, after a step fails, whether the installation goes on,
 * along with the two message-box helpers beside it. For its lifetime, a ScopedMessageBoxHandler
 * replaces the real box, records what would be shown and returns a scripted answer. Stdout is
 * captured to check the printed line, and a SilentExit exception carries the exit code when the
 * installation stops. In the cases shown, interactive mode asks and ignores force, while
 * unattended mode warns and goes on with force and aborts without it.
 */
#include "transaction/FailurePolicy.h"

#include "RiRavLib/Exceptions.h"
#include "context/InstallParams.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Box {
    std::string text, caption;
    unsigned int style;
};

// Every message is different, so the output shows which one the policy used.
FailureMessages SampleMessages()
{
    FailureMessages m;
    m.question = "Warning: thing failed.\nReason: r\nDo you want to continue with the installation anyway?";
    m.caption = "Thing Failed";
    m.cancelReason = "thing failed";
    m.warningLine = "Warning: thing failed: r";
    m.abortLine = "Thing failed: r, aborting";
    return m;
}

struct PolicyCase {
    const char* what;
    bool interactive;
    bool force;
    int answer;                  // what the box answers, if one is shown
    bool boxShown;
    std::optional<int> exitCode; // nullopt: the installation goes on
    const char* output;
};

class FailurePolicyTest : public ::testing::TestWithParam<PolicyCase> {
protected:
    InstallParams params;
};

TEST_P(FailurePolicyTest, DecidesByModeForceAndAnswer)
{
    const PolicyCase& c = GetParam();
    params.interactive = c.interactive;
    params.force = c.force;
    std::vector<Box> boxes;
    ScopedMessageBoxHandler handler([&](const std::string& text, const std::string& caption, unsigned int style) {
        boxes.push_back({text, caption, style});
        return c.answer;
    });

    std::optional<int> exitCode;
    ::testing::internal::CaptureStdout();
    try {
        // 113 is passed through unchanged as the exit code of SilentExit; a normal return means
        // the installation goes on.
        FailurePolicy(params, SampleMessages(), 113);
    } catch (const SilentExit& e) {
        exitCode = e.exitCode;
    }
    const std::string output = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    EXPECT_EQ(output, c.output) << c.what;
    ASSERT_EQ(boxes.size(), c.boxShown ? 1u : 0u) << c.what;
    if (c.boxShown) {
        EXPECT_EQ(boxes[0].text, SampleMessages().question);
        EXPECT_EQ(boxes[0].caption, "Thing Failed");
        EXPECT_EQ(boxes[0].style, 0x30u | 0x4u);  // MB_ICONWARNING | MB_YESNO
    }
}

// 6 and 7 are the Windows IDYES and IDNO results; any answer but IDYES cancels, as 2 does here.
// The names are numbered because the descriptions contain spaces, which gtest does not allow in
// test names.
INSTANTIATE_TEST_SUITE_P(
    Modes, FailurePolicyTest,
    ::testing::Values(
        PolicyCase{"interactive Yes goes on silently", true, false, 6, true, std::nullopt, ""},
        PolicyCase{"interactive No cancels", true, false, 7, true, 113,
                   "Installation canceled by user (thing failed)\n"},
        PolicyCase{"interactive box closed otherwise cancels", true, false, 2, true, 113,
                   "Installation canceled by user (thing failed)\n"},
        PolicyCase{"interactive ignores -force and still asks", true, true, 7, true, 113,
                   "Installation canceled by user (thing failed)\n"},
        PolicyCase{"unattended -force warns and goes on", false, true, 6, false, std::nullopt,
                   "Warning: thing failed: r\n"},
        PolicyCase{"unattended aborts", false, false, 6, false, 113, "Thing failed: r, aborting\n"}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ErrorBox, ShownOnlyInInteractiveMode)
{
    std::vector<Box> boxes;
    ScopedMessageBoxHandler handler([&](const std::string& text, const std::string& caption, unsigned int style) {
        boxes.push_back({text, caption, style});
        return 1;
    });
    InstallParams params;
    // A default InstallParams is unattended, so this call shows no box.
    ShowErrorBoxIfInteractive(params, "unattended text", "C");
    params.interactive = true;
    ShowErrorBoxIfInteractive(params, "interactive text", "C");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "interactive text");
    EXPECT_EQ(boxes[0].style, 0x10u);  // MB_ICONERROR, OK only
}

TEST(AskYesNo, TrueOnlyForYes)
{
    for (int answer : {6, 7, 0, 1, 2}) {
        // A new handler is made for each answer and ends with the iteration, so only one is active
        // at a time.
        ScopedMessageBoxHandler handler([answer](const std::string&, const std::string&, unsigned int style) {
            EXPECT_EQ(style, 0x30u | 0x4u);  // MB_ICONWARNING | MB_YESNO
            return answer;
        });
        // Only 6 (IDYES) yields true; 7, 0, 1 and 2 all yield false.
        EXPECT_EQ(AskYesNo("q", "c"), answer == 6) << answer;
    }
}

}  // namespace
