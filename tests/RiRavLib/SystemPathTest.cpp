/*
 * Checks SpellablePath, which turns a wide path into an ANSI string by keeping the components the
 * code page spells exactly and replacing each lacking one with that folder's short name from a
 * ShortNameLookup. FakeShortNames answers lookups from a map and records every path it is asked
 * for, so each case pins down both the result and exactly which prefixes were looked up. Cases run
 * under Latin-1 and under code page 932, and the last test checks the message that UnspellablePath
 * and LacksCharactersText build for a path with no ANSI form.
 */
#include "RiRavLib/SystemPath.h"

#include "RiRavLib/HostCodePage.h"
#include "RiRavLib/TextCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A volume's short names, and the paths they were asked for.
struct FakeShortNames {
    // Keyed by the path up to and including the lacking component, without a trailing separator,
    // as the cases ask for it.
    std::map<std::wstring, std::wstring> names;
    std::vector<std::wstring> asked;

    // The lambda captures this, so the lookup must not outlive the FakeShortNames; Check keeps
    // volume alive for the whole SpellablePath call.
    ShortNameLookup Lookup()
    {
        return [this](const std::wstring& path) -> std::optional<std::wstring> {
            asked.push_back(path);
            auto found = names.find(path);
            if (found == names.end())
                return std::nullopt;
            return found->second;
        };
    }
};

struct SpellingCase {
    const char* what;
    std::wstring path;
    std::map<std::wstring, std::wstring> shortNames;
    // nullopt means that the path has no ANSI form at all.
    std::optional<std::string> expected;
    // The prefixes the lookup must receive, in order; this is empty when every component is
    // spelled as it is.
    std::vector<std::wstring> asked;
};

void Check(const SpellingCase& c)
{
    FakeShortNames volume;
    volume.names = c.shortNames;
    // The whole vector is compared, so an extra lookup, a missing one or a different order each
    // fail the case.
    EXPECT_EQ(SpellablePath(c.path, volume.Lookup()), c.expected) << c.what;
    EXPECT_EQ(volume.asked, c.asked) << c.what;
}

// Western code page (1252) as the host stand-in has it: Latin-1.
TEST(SpellablePath, ComponentsTheCodePageLacksGoByTheirShortNames)
{
    // In the two-folder case the trailing backslash survives and each lacking prefix is asked
    // once, outer first. In the last three rows, a lookup that gives the long name back, a name
    // with a separator in it, or an empty name each count as no short name.
    const SpellingCase cases[] = {
        {"a path the code page spells stays as it is, nothing asked",
         L"C:\\Program Files\\Caf\u00e9\\Vantrel-Lab", {}, std::string("C:\\Program Files\\Caf\xe9\\Vantrel-Lab"), {}},
        {"a download folder in Cyrillic: that folder alone is shortened",
         L"C:\\\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438\\VantrelInstaller.exe",
         {{L"C:\\\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438", L"8C3F~1"}},
         std::string("C:\\8C3F~1\\VantrelInstaller.exe"),
         {L"C:\\\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438"}},
        {"a profile in Cyrillic: the folders below it keep their names",
         L"C:\\users\\\u0410\u043b\u0435\u043a\u0441\u0435\u0439\\Start Menu\\Programs",
         {{L"C:\\users\\\u0410\u043b\u0435\u043a\u0441\u0435\u0439", L"______~1"}},
         std::string("C:\\users\\______~1\\Start Menu\\Programs"),
         {L"C:\\users\\\u0410\u043b\u0435\u043a\u0441\u0435\u0439"}},
        {"two such folders, and the final backslash of a temporary folder",
         L"C:\\\u0422\u0435\u043c\u043f\\\u10e9\u10d0\\",
         {{L"C:\\\u0422\u0435\u043c\u043f", L"____~RGO"}, {L"C:\\\u0422\u0435\u043c\u043f\\\u10e9\u10d0", L"__~1"}},
         std::string("C:\\____~RGO\\__~1\\"),
         {L"C:\\\u0422\u0435\u043c\u043f", L"C:\\\u0422\u0435\u043c\u043f\\\u10e9\u10d0"}},
        {"a character beyond the basic plane (a surrogate pair)", L"D:\\x\U0001F600\\f",
         {{L"D:\\x\U0001F600", L"X_~1"}}, std::string("D:\\X_~1\\f"), {L"D:\\x\U0001F600"}},
        {"forward slashes stay where they were", L"C:/\u0422\u0435\u043c\u043f/f",
         {{L"C:/\u0422\u0435\u043c\u043f", L"____~RGO"}}, std::string("C:/____~RGO/f"), {L"C:/\u0422\u0435\u043c\u043f"}},
        {"no short name (switched off, or nothing there): no ANSI form",
         L"C:\\\u0422\u0435\u043c\u043f\\", {}, std::nullopt, {L"C:\\\u0422\u0435\u043c\u043f"}},
        {"short names switched off give the long name back: no ANSI form",
         L"C:\\\u0422\u0435\u043c\u043f", {{L"C:\\\u0422\u0435\u043c\u043f", L"\u0422\u0435\u043c\u043f"}},
         std::nullopt, {L"C:\\\u0422\u0435\u043c\u043f"}},
        {"a short name with a separator in it is no name", L"C:\\\u0422",
         {{L"C:\\\u0422", L"A\\B"}}, std::nullopt, {L"C:\\\u0422"}},
        {"an empty short name is no name", L"C:\\\u0422", {{L"C:\\\u0422", L""}}, std::nullopt, {L"C:\\\u0422"}},
    };
    for (const SpellingCase& c : cases)
        Check(c);
}

// A fullwidth quotation mark (U+FF02) or backslash (U+FF3C) looks like the
// real one, and a best-fit conversion makes it one: the folder would become
// a path with a quote and one more folder. It goes by its short name.
TEST(SpellablePath, LookAlikesNeverBecomeTheCharactersTheyResemble)
{
    const std::wstring folder = L"C:\\a\uff02b\uff3cc";
    FakeShortNames volume;
    volume.names = {{folder, L"AB~1"}};
    const std::optional<std::string> spelled = SpellablePath(folder + L"\\VantrelInstaller.exe", volume.Lookup());
    ASSERT_TRUE(spelled.has_value());
    EXPECT_EQ(*spelled, "C:\\AB~1\\VantrelInstaller.exe");

    // The two conversions differ: AnsiFromWide replaces each lookalike with '?', while
    // ExactAnsiFromWide gives nullopt for the whole string.
    EXPECT_EQ(AnsiFromWide(folder), "C:\\a?b?c");
    EXPECT_EQ(ExactAnsiFromWide(folder), std::nullopt);
}

// Japanese (932): its own double-byte characters are spelled, even those
// whose second byte is that of a backslash; Hangul is not in it.
TEST(SpellablePath, DoubleBytePagesSpellTheirOwnScriptOnly)
{
    // Switches conversions to code page 932 for the rest of this test, so the next line decodes
    // the two bytes as one double-byte character.
    ScopedHostAnsiCodePage codePage(932);
    const std::wstring table = WideFromAnsi("\x95\x5C");  // a kanji ending in 0x5C
    // The first case expects the 0x5C trail byte kept and nothing asked, so that byte inside the
    // kanji must not be taken for a separator.
    const SpellingCase cases[] = {
        {"a kanji whose second byte is 0x5C", L"C:\\" + table + L"\\Vantrel-Lab", {},
         std::string("C:\\\x95\x5C\\Vantrel-Lab"), {}},
        {"Hangul goes by its short name", L"C:\\" + table + L"\\\ub2e4\uc6b4\\f",
         {{L"C:\\" + table + L"\\\ub2e4\uc6b4", L"____~1"}}, std::string("C:\\\x95\x5C\\____~1\\f"),
         {L"C:\\" + table + L"\\\ub2e4\uc6b4"}},
    };
    for (const SpellingCase& c : cases)
        Check(c);
}

TEST(UnspellablePath, NamesTheFolderTheCodePageAndWhatToDo)
{
    const UnspellablePath error("The temporary folder", L"C:\\\u0422\u0435\u043c\u043f\\",
                                "set TEMP and TMP to a folder whose name that code page can spell");
    EXPECT_STREQ(error.what(),
                 "The temporary folder C:\\????\\ holds characters that the ANSI code page of this system (1252) "
                 "lacks, and has no short name: set TEMP and TMP to a folder whose name that code page can spell");

    // LacksCharactersText alone gives the middle part of that message, now naming 932, with the
    // single Hangul character shown as one '?'.
    ScopedHostAnsiCodePage codePage(932);
    EXPECT_EQ(LacksCharactersText(L"D:\\\ub2e4"), "D:\\? holds characters that the ANSI code page of this system (932) lacks");
}

}  // namespace
