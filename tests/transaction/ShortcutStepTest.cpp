#include <gtest/gtest.h>

#include "transaction/ShortcutStep.h"

namespace {

// The question adds its own full stop after the reason, so a COM failure
// text loses exactly one of its own.
TEST(ShortcutFailureReason, DropsOneTrailingFullStop)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"CoCreateInstance() failed: COM error: -2147467259: Unspecified error.",
         "CoCreateInstance() failed: COM error: -2147467259: Unspecified error"},
        {"CoCreateInstance() failed: COM error: -2147221164.", "CoCreateInstance() failed: COM error: -2147221164"},
        {"ends in two..", "ends in two."},
        {"no full stop", "no full stop"},
        {"a.b", "a.b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reason, ShortcutFailureReason(c.text)) << c.text;
}

}  // namespace
