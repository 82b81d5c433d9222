/*
 * Checks that RiRavErrorInfo's Format groups entries by severity: errors first, then warnings,
 * then info. Each group keeps the order its entries were added in, and each entry gets its
 * bracketed prefix. The separator goes between entries and never after the last one. The second
 * test checks that each entry keeps its own copy of the text.
 */
#include "RiRavLib/ErrorInfo.h"

#include <gtest/gtest.h>

#include <string>

TEST(RiRavErrorInfo, FormatListsErrorsThenWarningsThenInfoWithPrefixes)
{
    struct Case {
        const char* label;
        void (*fill)(RiRavErrorInfo&);
        const char* separator;
        const char* expected;
    } cases[] = {
        {"nothing", [](RiRavErrorInfo&) {}, "\n", ""},
        {"one error", [](RiRavErrorInfo& i) { i.AddError("E"); }, "\n", "[Error] E"},
        {"two errors", [](RiRavErrorInfo& i) { i.AddError("E1"); i.AddError("E2"); }, "\n", "[Error] E1\n[Error] E2"},
        {"added out of order",
         [](RiRavErrorInfo& i) {
             i.AddInfo("I");
             i.AddWarning("W");
             i.AddError("E");
             i.AddWarning("W2");
         },
         "; ", "[Error] E; [Warning] W; [Warning] W2; [Info] I"},
        {"only info", [](RiRavErrorInfo& i) { i.AddInfo("done"); }, "\n", "[Info] done"},
        {"empty separator", [](RiRavErrorInfo& i) { i.AddError("a"); i.AddError("b"); }, "", "[Error] a[Error] b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RiRavErrorInfo info;
        c.fill(info);
        RiRavString text = info.Format(c.separator);
        ASSERT_EQ(text.af(), 0);
        EXPECT_EQ(std::string(text.c_str()), c.expected);
        // Empty() must be true exactly when the formatted text is empty, so only the "nothing"
        // case counts as empty.
        EXPECT_EQ(info.Empty(), std::string(c.expected).empty());
        EXPECT_EQ(info.af(), 0);
    }
}

TEST(RiRavErrorInfo, EntriesAreCopies)
{
    RiRavErrorInfo info;
    char text[] = "original";
    info.AddError(text);
    // Changing the caller's buffer after AddError must not change what Format prints.
    text[0] = 'X';
    EXPECT_STREQ(info.Format("\n").c_str(), "[Error] original");
}
