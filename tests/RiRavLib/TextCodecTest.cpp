/*
 * Checks the plain conversions: Utf8FromWide across every UTF-8 length and with surrogates, and
 * Utf8FromAnsi through Latin-1 as the host's ANSI code page.
 */
#include "RiRavLib/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8FromWide, EncodesEveryPlane)
{
    // An unpaired surrogate, high or low, becomes U+FFFD (EF BF BD), and the characters around it
    // are kept. 0x7F, 0x7FF and 0xFFFF are the largest values of one, two and three bytes.
    const struct {
        const char* what;
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {"ASCII", L"C:\\Logs\\v.log", "C:\\Logs\\v.log"},
        {"two bytes", L"Caf\u00E9", "Caf\xC3\xA9"},
        {"three bytes", L"\u30BD\u30D5\u30C8 \u20AC", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88 \xE2\x82\xAC"},
        {"a surrogate pair, as UTF-16 has it", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
        {"a high surrogate alone", std::wstring{L'a', wchar_t(0xD83D), L'b'}, "a\xEF\xBF\xBD" "b"},
        {"a low surrogate alone", std::wstring{wchar_t(0xDE00)}, "\xEF\xBF\xBD"},
        {"the last code points of each length", std::wstring{wchar_t(0x7F), wchar_t(0x7FF), wchar_t(0xFFFF)},
         "\x7F\xDF\xBF\xEF\xBF\xBF"},
        {"empty", L"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.what;
}

TEST(Utf8FromAnsi, GoesThroughTheAnsiCodePage)
{
    // The host's stand-in code page is Latin-1.
    EXPECT_EQ(Utf8FromAnsi("C:\\Caf\xE9\\V"), "C:\\Caf\xC3\xA9\\V");
    EXPECT_EQ(Utf8FromAnsi("plain"), "plain");
}

}  // namespace
