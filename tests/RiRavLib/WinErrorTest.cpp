/*
 * Checks the host side of Windows error text. It covers the "Windows error" head that
 * DescribeWindowsError puts before the message, BuiltinErrorText's table with its generic
 * fallback, and StripTrailingLineBreaks. With the built-in table as the only message source, every
 * expected string is fixed.
 */
#include "RiRavLib/WinError.h"

#include <gtest/gtest.h>

// On the host the built-in table is the only message source, which makes the
// whole composition checkable here.
TEST(DescribeWindowsError, HeadIsDecimalUpTo99999AndHexAbove)
{
    // The head switches form at 100000. 99999 is printed in decimal, while 100000 becomes
    // 0x000186a0, eight lowercase hex digits. The fallback text always gives the code in decimal,
    // so 0x80070005 reads as 2147942405.
    struct Case {
        unsigned long code;
        const char* expected;
    } cases[] = {
        {0, "Windows error 0: Error errorCode 0 received."},
        {5, "Windows error 5: Access is denied."},
        {99999, "Windows error 99999: Error errorCode 99999 received."},
        {100000, "Windows error 0x000186a0: Error errorCode 100000 received."},
        {0x80070005UL, "Windows error 0x80070005: Error errorCode 2147942405 received."},
        {0xFFFFFFFFUL, "Windows error 0xffffffff: Error errorCode 4294967295 received."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeWindowsError(c.code), c.expected) << c.code;
}

TEST(BuiltinErrorText, KnownCodesHaveTheirTextOthersTheGenericOne)
{
    // Codes one below or above table entries (7, 13, 11002) must get the generic text, so a lookup
    // that settled on a nearby entry would fail here.
    struct Case {
        unsigned long code;
        const char* expected;
    } cases[] = {
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {14, "Not enough storage is available to complete this operation."},
        {2245, "The password does not meet the password policy requirements. Check the minimum password length, "
               "password complexity and password history requirements."},
        {10048, "Only one usage of each socket address (protocol/network address/port is normally permitted."},
        {11001, "No such host is known."},
        // Neighbours of table entries must not borrow their text.
        {7, "Error errorCode 7 received."},
        {13, "Error errorCode 13 received."},
        {11002, "Error errorCode 11002 received."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuiltinErrorText(c.code), c.expected) << c.code;
}

TEST(StripTrailingLineBreaks, RemovesEveryTrailingCrAndLfOnly)
{
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"Access is denied.\r\n", "Access is denied."},
        {"Two pairs.\r\n\r\n", "Two pairs."},
        {"Mixed\n\r\r", "Mixed"},
        {"Inner\r\nline kept\r\n", "Inner\r\nline kept"},
        {"No break", "No break"},
        {"Trailing blank \r\n", "Trailing blank "},
        {"\r\n", ""},
        {"", ""},
    };
    // Only CR and LF at the very end are removed, in any mix and count. Inner line breaks and a
    // trailing space stay, and a string that is all breaks, or empty, ends up empty.
    for (const Case& c : cases) {
        std::string text = c.input;
        StripTrailingLineBreaks(text);
        EXPECT_EQ(text, c.expected);
    }
}
