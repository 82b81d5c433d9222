// The conversions with the code page Wine gives the test run (1252 unless
// LC_ALL says otherwise).
#include "RiRavLib/TextCodec.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

size_t Count(const std::wstring& text, wchar_t c)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// A best-fit conversion turns each of these into the ASCII character it
// resembles, and so a folder name into a quote or one more folder.
TEST(TextCodec, LookAlikesNeverBecomeQuotesOrSeparators)
{
    const wchar_t* const lookAlikes[] = {
        L"\uff02",  // fullwidth quotation mark
        L"\uff3c",  // fullwidth reverse solidus
        L"\uff0f",  // fullwidth solidus
        L"\u2215",  // division slash
        L"\u02ba",  // modifier letter double prime
        L"\u2033",  // double prime
    };
    for (const wchar_t* lookAlike : lookAlikes) {
        const std::wstring name = std::wstring(L"C:\\a") + lookAlike + L"b";
        const std::wstring back = WideFromAnsi(AnsiFromWide(name));
        EXPECT_EQ(Count(back, L'"'), 0u) << AnsiFromWide(name);
        EXPECT_EQ(Count(back, L'\\'), 1u) << AnsiFromWide(name);
        EXPECT_EQ(Count(back, L'/'), 0u) << AnsiFromWide(name);
        // Either the code page has the character itself or the exact
        // conversion refuses.
        if (std::optional<std::string> exact = ExactAnsiFromWide(name))
            EXPECT_EQ(WideFromAnsi(*exact), name);
    }
}

TEST(TextCodec, ExactConversionRefusesWhatTheCodePageLacks)
{
    // Georgian: in no ANSI code page.
    const std::wstring georgian = L"C:\\\u10e9\u10d0";
    EXPECT_EQ(ExactAnsiFromWide(georgian), std::nullopt);
    EXPECT_EQ(AnsiFromWide(georgian), "C:\\??");
    EXPECT_EQ(ExactAnsiFromWide(L"C:\\Program Files\\Vantrel-Lab"), std::string("C:\\Program Files\\Vantrel-Lab"));
    EXPECT_EQ(ExactAnsiFromWide(L""), std::string());
    EXPECT_EQ(AnsiCodePage(), GetACP());

    if (GetACP() != 1252)
        return;
    EXPECT_EQ(ExactAnsiFromWide(L"Caf\u00e9 \u20ac"), std::string("Caf\xe9 \x80"));
    for (const wchar_t* lacking : {L"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438", L"\uff02", L"\uff3c"})
        EXPECT_EQ(ExactAnsiFromWide(lacking), std::nullopt) << AnsiFromWide(lacking);
}

}  // namespace
