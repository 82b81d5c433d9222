/*
 * Checks that UninstallerCommandLine appends -unat, -result and -done to the registered command
 * line, with the two handle values written in lower-case hex.
 */
#include "context/Process.h"

#include <gtest/gtest.h>

namespace {

// The registered string is kept as given, so its trailing blank plus the added separator put two
// spaces before -unat.
TEST(UninstallerCommandLine, AppendsUnattendedResultAndDoneInLowerCaseHex)
{
    struct {
        const char* what;
        const char* commandLine;
        std::uintptr_t section, event;
        const char* expected;
    } cases[] = {
        {"registered string with its trailing blank", "\"C:\\P\\uninst.exe\" Vantrel-Lab ", 0x7c, 0x80,
         "\"C:\\P\\uninst.exe\" Vantrel-Lab  -unat -result=7c -done=80"},
        {"hex digits in lower case, no prefix, no padding", "u.exe", 0xABCDEF, 0x1F, "u.exe -unat -result=abcdef -done=1f"},
        {"the largest 32-bit handles", "u", 0xFFFFFFFFu, 0x10, "u -unat -result=ffffffff -done=10"},
        {"zero", "u", 0, 0, "u -unat -result=0 -done=0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UninstallerCommandLine(c.commandLine, c.section, c.event), c.expected) << c.what;
}

}  // namespace
