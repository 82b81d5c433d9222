/*
 * Checks DecimalText and HexText against a table and against printf. Digits are left-padded with
 * zeros up to the minimum count. A number with more digits than that keeps all of them. Zero
 * prints at least one digit, and hex uses lowercase letters.
 */
#include "RiRavLib/NumberText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Case {
    unsigned long long value;
    unsigned minDigits;
    const char* decimal;
    const char* hex;
};

// For example, 255 with a minimum of 4 gives 0255 and 00ff, while 12345 with a minimum of 4 stays
// 12345 and its hex 3039 needs no padding.
const Case kCases[] = {
    {0, 1, "0", "0"},
    {0, 0, "0", "0"},  // zero still has its digit
    {0, 8, "00000000", "00000000"},
    {9, 1, "9", "9"},
    {10, 1, "10", "a"},
    {255, 1, "255", "ff"},
    {255, 4, "0255", "00ff"},
    {9998, 4, "9998", "270e"},
    {12345, 4, "12345", "3039"},  // a longer number is never cut
    {0x186a0, 8, "00100000", "000186a0"},
    {0x80070005ULL, 8, "2147942405", "80070005"},
    {0xFFFFFFFFULL, 1, "4294967295", "ffffffff"},
    {0x100000000ULL, 1, "4294967296", "100000000"},
    {~0ULL, 1, "18446744073709551615", "ffffffffffffffff"},
    {~0ULL, 24, "000018446744073709551615", "00000000ffffffffffffffff"},
    {7, 30, "000000000000000000000000000007", "000000000000000000000000000007"},
};

TEST(NumberText, DigitsArePaddedToTheMinimumAndNeverCut)
{
    for (const Case& c : kCases) {
        EXPECT_EQ(DecimalText(c.value, c.minDigits), c.decimal) << c.value << " / " << c.minDigits;
        EXPECT_EQ(HexText(c.value, c.minDigits), c.hex) << c.value << " / " << c.minDigits;
    }
}

// The texts replace printf conversions: they must be the same digits.
TEST(NumberText, MatchesPrintfZeroPaddedConversions)
{
    const unsigned long long values[] = {0,          1,           15,          16,         99,
                                         100,        9999,        65535,       65536,      2147483647,
                                         2147483648, 4294967295,  4294967296,  1ULL << 53, ~0ULL - 1,
                                         ~0ULL,      0x0123456789ABCDEFULL};
    for (unsigned long long value : values) {
        // Widths up to 22 go past the 20 digits of the largest 64-bit value, so both padded and
        // unpadded results are compared.
        for (unsigned width = 0; width <= 22; ++width) {
            char expected[64];
            // %0*llu with width 0 prints zero as a single 0, which DecimalText(0, 0) must match.
            std::snprintf(expected, sizeof expected, "%0*llu", static_cast<int>(width), value);
            EXPECT_EQ(DecimalText(value, width), expected) << value << " / " << width;
            std::snprintf(expected, sizeof expected, "%0*llx", static_cast<int>(width), value);
            EXPECT_EQ(HexText(value, width), expected) << value << " / " << width;
        }
    }
}

}  // namespace
