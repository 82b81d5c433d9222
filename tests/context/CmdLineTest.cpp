/*
 * Drives CmdLine with wide or narrow text and bit flags, then checks what it splits out:
 * positional tokens, options with and without values, how quotes and backslashes are read under
 * each flag, name case folding, the length limit, wiping of the caller's buffer, and the error
 * text rejectLeftovers builds from tokens nobody marked as used. Two tables feed parameterized
 * suites, and each row builds a fresh parser, so no marks carry from one case to the next. The
 * later tests cover the ordered list of occurrences, QuotedOptionToken round trips and wide
 * values.
 */
#include "context/CmdLine.h"

#include "RiRavLib/HostCodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Flags 1, 2 and 4 together; rows that use 6, 5 or 3 each drop one of these bits to show what that
// bit changes.
constexpr unsigned kInstallerFlags = 7;

// One option a row expects: hasValue chooses whether the name must answer getValue with value or
// answer hasFlag; value is ignored when hasValue is false.
struct ExpectedOption {
    const char* name;
    bool hasValue;
    const char* value;
};

// A table row: text is parsed with flags, and positionals and options form the whole expected
// result, because the test also compares the option count.
struct TokenCase {
    const char* what;
    unsigned flags;
    const wchar_t* text;
    std::vector<std::string> positionals;
    std::vector<ExpectedOption> options;
};

// gtest calls this to print a failing parameter, so a row is shown by its description and not as
// raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.what;
}

class Tokenizing : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokenizing, SplitsIntoPositionalsAndOptions)
{
    const TokenCase& c = GetParam();
    // Each row gets its own parser, so no look-up made for one row can mark anything in another.
    CmdLine line(std::wstring(c.text), c.flags);

    std::vector<std::string> positionals;
    // Every positional is read with false as the second argument, which leaves it unmarked, unlike
    // the positional test further down that passes true.
    for (size_t i = 0; i < line.positionalCount(); ++i)
        positionals.push_back(line.positional(i, false));
    EXPECT_EQ(positionals, c.positionals);

    // Counting the options catches extra ones the row does not list, such as a flag split off by a
    // quote that closed too early.
    EXPECT_EQ(line.optionCount(), c.options.size());
    for (const ExpectedOption& o : c.options) {
        std::string value;
        // A name is either valued or a flag, never both: getValue must fail for a flag and hasFlag
        // must fail for a valued option, which the row with -x=1 followed by -x depends on.
        if (o.hasValue) {
            EXPECT_TRUE(line.getValue(o.name, value, false)) << o.name;
            EXPECT_EQ(value, o.value) << o.name;
            EXPECT_FALSE(line.hasFlag(o.name, false)) << o.name;
        } else {
            EXPECT_TRUE(line.hasFlag(o.name, false)) << o.name;
            EXPECT_FALSE(line.getValue(o.name, value, false)) << o.name;
        }
    }
}

// Example under flag 1: C:\dir\" keeps the quote as a character, and the open quote then runs to
// the end, while C:\dir\\" collapses the pair to one backslash and the quote closes the token.
// Under 6 the lone backslash stays and the quote still closes, so both spellings give C:\dir\.
// Under flag 1, C:\"Program Files" turns \" into a literal quote outside quotes, so the blank
// splits it into the value C:"Program and the positional Files. The empty line yields no
// positionals at all, not even a program name.
INSTANTIATE_TEST_SUITE_P(
    Table, Tokenizing,
    testing::Values(
        TokenCase{"quotes around the value keep the blank", kInstallerFlags,
                  L"setup.exe -installDir=\"C:\\Program Files\\Vantrel\"",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\Program Files\\Vantrel"}}},
        TokenCase{"quotes around the whole token give the same value", kInstallerFlags,
                  L"setup.exe \"-installDir=C:\\Program Files\\Vantrel\"",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\Program Files\\Vantrel"}}},
        TokenCase{"quoted program path with blanks is one positional", kInstallerFlags,
                  L"\"C:\\my tools\\setup.exe\" -force",
                  {"C:\\my tools\\setup.exe"},
                  {{"force", false, ""}}},
        TokenCase{"flag 1 collapses doubled backslashes anywhere", kInstallerFlags,
                  L"setup.exe -installDir=C:\\\\dir\\\\sub",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\dir\\sub"}}},
        TokenCase{"single backslashes not before a quote stay", kInstallerFlags,
                  L"setup.exe -installDir=C:\\dir\\sub",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\dir\\sub"}}},
        TokenCase{"flag 1: backslash-quote is a literal quote", kInstallerFlags,
                  L"setup.exe \"-v=say \\\"hi\\\"\"",
                  {"setup.exe"},
                  {{"v", true, "say \"hi\""}}},
        TokenCase{"flag 1: escaped closing quote swallows the rest", kInstallerFlags,
                  L"setup.exe \"-installDir=C:\\dir\\\" -force",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\dir\" -force"}}},
        TokenCase{"flag 1: doubled backslash before the closing quote", kInstallerFlags,
                  L"setup.exe \"-installDir=C:\\dir\\\\\" -force",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\dir\\"}, {"force", false, ""}}},
        TokenCase{"without flag 1 a backslash never escapes", 6,
                  L"setup.exe \"-installDir=C:\\dir\\\" -force",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\dir\\"}, {"force", false, ""}}},
        TokenCase{"without flag 1 backslash pairs stay", 6,
                  L"setup.exe -installDir=C:\\\\dir",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\\\dir"}}},
        TokenCase{"flag 1: a quote right after a backslash in a path", kInstallerFlags,
                  L"setup.exe -installDir=C:\\\"Program Files\"",
                  {"setup.exe", "Files"},
                  {{"installDir", true, "C:\"Program"}}},
        TokenCase{"flag 2: doubled quote inside quotes is literal", kInstallerFlags,
                  L"setup.exe \"-v=a\"\"b c\"",
                  {"setup.exe"},
                  {{"v", true, "a\"b c"}}},
        TokenCase{"without flag 2 a doubled quote vanishes", 5,
                  L"setup.exe \"-v=a\"\"b\"",
                  {"setup.exe"},
                  {{"v", true, "ab"}}},
        TokenCase{"flag 4: slash prefix is an option", kInstallerFlags,
                  L"setup.exe /FORCE /installDir=D:\\x",
                  {"setup.exe"},
                  {{"force", false, ""}, {"installDir", true, "D:\\x"}}},
        TokenCase{"without flag 4 a slash token is positional", 3,
                  L"setup.exe /FORCE",
                  {"setup.exe", "/FORCE"},
                  {}},
        TokenCase{"tab, CR and LF separate like blanks", kInstallerFlags,
                  L"setup.exe\t-a\r\n-b   c",
                  {"setup.exe", "c"},
                  {{"a", false, ""}, {"b", false, ""}}},
        TokenCase{"one-character tokens are positional, empty ones ignored", 5,
                  L"setup.exe - / \"\" x",
                  {"setup.exe", "-", "/", "x"},
                  {}},
        TokenCase{"flag 2: a lone doubled quote is a literal quote", kInstallerFlags,
                  L"setup.exe \"\" x",
                  {"setup.exe", "\"", "x"},
                  {}},
        TokenCase{"a quote in the middle does not end the token", kInstallerFlags,
                  L"setup.exe -installDir=C:\\Pro\"gram Fi\"les",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\Program Files"}}},
        TokenCase{"later occurrence wins, and may turn a value into a flag", kInstallerFlags,
                  L"setup.exe -installDir=A -INSTALLDIR=B -x=1 -x",
                  {"setup.exe"},
                  {{"installDir", true, "B"}, {"x", false, ""}}},
        TokenCase{"value may be empty and may contain '='", kInstallerFlags,
                  L"setup.exe -installDir= -a=b=c",
                  {"setup.exe"},
                  {{"installDir", true, ""}, {"a", true, "b=c"}}},
        TokenCase{"case-sensitive names keep -a and -A apart", kInstallerFlags | CmdLine::CaseSensitiveNames,
                  L"setup.exe -a=1 -A=2",
                  {"setup.exe"},
                  {{"a", true, "1"}, {"A", true, "2"}}},
        TokenCase{"non-ASCII text comes back in the ANSI code page", kInstallerFlags,
                  L"setup.exe -installDir=C:\\\u00c4rger",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\\xc4rger"}}},
        TokenCase{"empty command line", kInstallerFlags, L"", {}, {}},
        TokenCase{"unterminated quote runs to the end", kInstallerFlags,
                  L"setup.exe \"-installDir=C:\\a b -force",
                  {"setup.exe"},
                  {{"installDir", true, "C:\\a b -force"}}}));

TEST(CmdLineNames, CaseFoldsAsciiLettersOnlyUnlessCaseSensitive)
{
    // The accented name is stored in its narrowed ANSI form, and the two accented spellings differ
    // only in case, yet only the spelling written on the command line finds it.
    CmdLine folding(std::wstring(L"p -Force -\u00c9t\u00e9"), kInstallerFlags);
    EXPECT_TRUE(folding.hasFlag("force", false));
    EXPECT_TRUE(folding.hasFlag("FORCE", false));
    EXPECT_TRUE(folding.hasFlag("\xc9t\xe9", false));
    EXPECT_FALSE(folding.hasFlag("\xe9t\xe9", false));  // only ASCII letters fold

    // With CaseSensitiveNames only the stored spelling Force matches.
    CmdLine exact(std::wstring(L"p -Force"), kInstallerFlags | CmdLine::CaseSensitiveNames);
    EXPECT_FALSE(exact.hasFlag("force", false));
    EXPECT_TRUE(exact.hasFlag("Force", false));
}

TEST(CmdLineNames, WideAndNarrowNamesFindTheSameOption)
{
    // Under the default folding, a narrow lower-case name and a wide upper-case name both reach
    // the same entry.
    CmdLine line(std::wstring(L"p -settings=s.ini"), kInstallerFlags);
    std::string narrow, wide;
    EXPECT_TRUE(line.getValue("settings", narrow, false));
    EXPECT_TRUE(line.getValue(std::wstring(L"SETTINGS"), wide, false));
    EXPECT_EQ(narrow, "s.ini");
    EXPECT_EQ(wide, "s.ini");
}

TEST(CmdLineNames, FirstOptionIsFirstInNameOrder)
{
    // Options are kept in name order, not command-line order: alpha is given last but comes first,
    // and because names fold here it also sorts before Beta, although B precedes a in plain ASCII.
    CmdLine line(std::wstring(L"p -zeta -Beta=2 -alpha=1"), kInstallerFlags);
    std::string name, value;
    bool hasValue = false;
    ASSERT_TRUE(line.firstOption(name, hasValue, value, true));
    EXPECT_EQ(name, "alpha");
    EXPECT_TRUE(hasValue);
    EXPECT_EQ(value, "1");

    // A line with only positionals has no first option, so firstOption returns false.
    CmdLine none(std::wstring(L"p stray"), kInstallerFlags);
    EXPECT_FALSE(none.firstOption(name, hasValue, value, true));
}

// consumedFlags are looked up with hasFlag and consumedValues with getValue, both passing true so
// that a match counts as used; includeProgramName decides whether the first positional may be
// reported.
struct LeftoverCase {
    const char* what;
    unsigned flags;
    const wchar_t* text;
    std::vector<std::string> consumedFlags;
    std::vector<std::string> consumedValues;
    bool includeProgramName;
    const char* expected;  // nullptr: nothing left over
};

void PrintTo(const LeftoverCase& c, std::ostream* os)
{
    *os << c.what;
}

class Leftovers : public testing::TestWithParam<LeftoverCase> {};

TEST_P(Leftovers, ReportsExactlyWhatNobodyUsed)
{
    const LeftoverCase& c = GetParam();
    CmdLine line(std::wstring(c.text), c.flags);
    // The results are ignored on purpose: a look-up marks a name only when the option is of the
    // kind asked for, as the rows about flags given values show.
    for (const std::string& name : c.consumedFlags)
        line.hasFlag(name, true);
    std::string value;
    for (const std::string& name : c.consumedValues)
        line.getValue(name, value, true);

    if (!c.expected) {
        EXPECT_NO_THROW(line.rejectLeftovers(c.includeProgramName));
        return;
    }
    // The whole report comes in one Err: one line per unused token, positionals first in their
    // order, then options in name order, each option written back with its value; the text must
    // match exactly.
    try {
        line.rejectLeftovers(c.includeProgramName);
        FAIL() << "no error";
    } catch (const CmdLine::Err& e) {
        EXPECT_STREQ(e.what(), c.expected);
    }
}

// The reported option keeps the spelling of its first occurrence but the value of its last, so
// -Foo=1 -FOO=2 is reported as -Foo=2. The sort follows the name folding: -B -a lists a first by
// default, and B first under CaseSensitiveNames, where upper-case ASCII sorts before lower case.
INSTANTIATE_TEST_SUITE_P(
    Table, Leftovers,
    testing::Values(
        LeftoverCase{"everything used", kInstallerFlags, L"setup.exe -force -installDir=D:\\v", {"force"},
                     {"installDir"}, false, nullptr},
        LeftoverCase{"stray positional next to a used option", kInstallerFlags,
                     L"setup.exe stray -installDir=D:\\v", {}, {"installDir"}, false,
                     "Invalid command option: stray."},
        LeftoverCase{"program name reported only when asked", kInstallerFlags, L"setup.exe", {}, {}, true,
                     "Invalid command option: setup.exe."},
        LeftoverCase{"two bad options in name order, value shown", kInstallerFlags, L"setup.exe -zeta -Alpha=1",
                     {}, {}, false, "Invalid command parameter: -Alpha=1.\nInvalid command parameter: -zeta."},
        LeftoverCase{"positionals first, then options", kInstallerFlags, L"setup.exe -b one two -a", {}, {},
                     false,
                     "Invalid command option: one.\nInvalid command option: two.\n"
                     "Invalid command parameter: -a.\nInvalid command parameter: -b."},
        LeftoverCase{"a flag given a value is not taken as the flag", kInstallerFlags, L"setup.exe -force=yes",
                     {"force"}, {}, false, "Invalid command parameter: -force=yes."},
        LeftoverCase{"a valued option given without a value is not taken", kInstallerFlags,
                     L"setup.exe -installDir", {}, {"installDir"}, false,
                     "Invalid command parameter: -installDir."},
        LeftoverCase{"the name keeps the spelling of its first occurrence", kInstallerFlags,
                     L"setup.exe -Foo=1 -FOO=2", {}, {}, false, "Invalid command parameter: -Foo=2."},
        LeftoverCase{"case-insensitive order: a before B", kInstallerFlags, L"setup.exe -B -a", {}, {}, false,
                     "Invalid command parameter: -a.\nInvalid command parameter: -B."},
        LeftoverCase{"case-sensitive order: B before a", kInstallerFlags | CmdLine::CaseSensitiveNames,
                     L"setup.exe -B -a", {}, {}, false,
                     "Invalid command parameter: -B.\nInvalid command parameter: -a."}));

TEST(CmdLineLength, AcceptsUpTo65535UnitsAndRefusesMore)
{
    // The limit counts every UTF-16 unit of the whole text: the program name and the blank take
    // two, and MaxLength minus two x's reach the limit exactly.
    std::wstring atLimit = L"p " + std::wstring(CmdLine::MaxLength - 2, L'x');
    CmdLine ok(atLimit, kInstallerFlags);
    ASSERT_EQ(ok.positionalCount(), 2u);
    // The long token comes back whole, so the limit applies to the line and not to each token.
    EXPECT_EQ(ok.positional(1, false).size(), CmdLine::MaxLength - 2);

    // One unit more must make the constructor itself throw Err, with the message naming the limit.
    std::wstring over = atLimit + L"x";
    try {
        CmdLine tooLong(over, kInstallerFlags);
        FAIL() << "no error";
    } catch (const CmdLine::Err& e) {
        EXPECT_STREQ(e.what(), "The command line is too long (more than 65535 characters).");
    }
}

TEST(CmdLineWipe, CallerBufferIsZeroedOnlyWhenAsked)
{
    const std::wstring text = L"setup.exe -password=s3cret";
    // The same text is parsed with and without WipeText; the value read back must be the same both
    // times, and only with WipeText must every character of the caller's buffer become zero.
    for (unsigned flags : {kInstallerFlags, kInstallerFlags | CmdLine::WipeText}) {
        std::vector<wchar_t> buffer(text.begin(), text.end());
        buffer.push_back(L'\0');
        // The buffer is passed as a raw pointer, so the parser is handed the caller's own
        // characters to zero.
        CmdLine line(buffer.data(), flags);
        std::string value;
        ASSERT_TRUE(line.getValue("password", value, false));
        EXPECT_EQ(value, "s3cret");  // the parsed copy survives the wipe
        bool zeroed = true;
        for (size_t i = 0; i < text.size(); ++i)
            zeroed = zeroed && buffer[i] == L'\0';
        EXPECT_EQ(zeroed, (flags & CmdLine::WipeText) != 0) << flags;
        // Without WipeText the buffer must still hold the full text, not merely something other
        // than zeros.
        if (!(flags & CmdLine::WipeText))
            EXPECT_EQ(std::wstring(buffer.data()), text);
    }
}

TEST(CmdLineWipe, NarrowCallerBufferIsZeroed)
{
    char buffer[] = "setup.exe -password=s3cret";
    // The length is taken before construction, because after the wipe strlen would find zero
    // characters.
    const size_t n = std::strlen(buffer);
    CmdLine line(buffer, kInstallerFlags | CmdLine::WipeText);
    // ansiText still returns the parsed text after the caller's narrow buffer is wiped.
    EXPECT_EQ(line.ansiText(), "setup.exe -password=s3cret");
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(buffer[i], '\0') << i;
}

TEST(CmdLineWipe, CallerBufferIsZeroedEvenWhenRefused)
{
    // MaxLength plus one units is over the limit, so construction throws, yet every character
    // before the terminator must already be zero when the exception arrives.
    std::vector<wchar_t> buffer(CmdLine::MaxLength + 1, L'x');
    buffer.push_back(L'\0');
    EXPECT_THROW(CmdLine(buffer.data(), CmdLine::WipeText), CmdLine::Err);
    // The loop stops one short, so the final terminator is left out of the check.
    for (size_t i = 0; i + 1 < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], L'\0') << i;
}

TEST(CmdLineWipe, WipeStringKeepsLengthAndZeroesEveryCharacter)
{
    // WipeString overwrites in place and keeps the size: the 38-character string becomes 38 zero
    // characters, not an empty string, and the short narrow string is wiped the same way.
    std::wstring wide = L"a longer secret that lives on the heap";
    WipeString(wide);
    EXPECT_EQ(wide, std::wstring(38, L'\0'));
    std::string narrow = "short";
    WipeString(narrow);
    EXPECT_EQ(narrow, std::string(5, '\0'));
}

TEST(CmdLinePositional, MarkingAPositionalRemovesItFromTheLeftovers)
{
    // positional(2, true) returns the third token and marks it as used, so only first is left
    // over; index 3 lies past the three tokens and must throw std::out_of_range.
    CmdLine line(std::string("setup.exe first second"), kInstallerFlags);
    EXPECT_EQ(line.positional(2, true), "second");
    try {
        line.rejectLeftovers(false);
        FAIL() << "no error";
    } catch (const CmdLine::Err& e) {
        EXPECT_STREQ(e.what(), "Invalid command option: first.");
    }
    EXPECT_THROW(line.positional(3, false), std::out_of_range);
}

}  // namespace

// A list in which names repeat (the uninstall parameters) is read through the
// occurrences: every token in order, each with its own value.
TEST(CmdLineOccurrences, KeepEveryTokenInOrderWithItsOwnValue)
{
    // With flags 0 a backslash never escapes, so in the first quoted option the backslash before
    // the closing quote stays, giving C:\a b\, and that quote ends the token.
    CmdLine line(std::wstring(LR"(prog "-del=C:\a b\" -del=C:\c word -flag)"), 0);
    const auto& tokens = line.occurrences();
    // The five tokens are prog, two del options, the positional word and flag; duplicates are kept
    // here even though the option index merges them.
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_FALSE(tokens[0].isOption);
    EXPECT_EQ(tokens[0].name, L"prog");
    EXPECT_TRUE(tokens[1].isOption);
    EXPECT_EQ(tokens[1].name, L"del");
    EXPECT_TRUE(tokens[1].hasValue);
    EXPECT_EQ(tokens[1].value, LR"(C:\a b\)");
    EXPECT_EQ(tokens[2].value, LR"(C:\c)");
    EXPECT_FALSE(tokens[3].isOption);
    EXPECT_EQ(tokens[3].name, L"word");
    EXPECT_TRUE(tokens[4].isOption);
    EXPECT_FALSE(tokens[4].hasValue);
    // The option index still keeps only the last value.
    std::string value;
    EXPECT_TRUE(line.getValue("del", value, false));
    EXPECT_EQ(value, "C:\\c");
}

// An option passed on to a started program comes back exactly as it was,
// whatever backslashes, quotes and blanks it holds.
TEST(QuotedOptionToken, IsReadBackAsTheSameValue)
{
    // Each value becomes a token through QuotedOptionToken and is parsed back under
    // kInstallerFlags; it must return unchanged and leave nothing over, so the token never splits
    // into extra pieces.
    const char* const values[] = {
        "C:\\Logs\\u.log",
        "C:\\My Logs\\u.log",
        "\\\\server\\logs\\u.log",  // a share: two leading backslashes
        "C:\\Logs\\",                  // a trailing backslash before the closing quote
        "say \"hi\"\\",                // quotes, and a backslash before the closing quote
        "",
    };
    for (const char* value : values) {
        const std::string token = QuotedOptionToken("log", value);
        CmdLine line("prog " + token, kInstallerFlags);
        std::string back;
        // Passing true marks log as used, and the program name is excluded from the leftover
        // check.
        EXPECT_TRUE(line.getValue("log", back, true)) << token;
        EXPECT_EQ(back, value) << token;
        EXPECT_NO_THROW(line.rejectLeftovers(false)) << token;
    }
}

TEST(QuotedOptionToken, LeavesTheSecondByteOfADoubleByteCharacterAlone)
{
    ScopedHostAnsiCodePage codePage(932);
    // "\x83\x5C" (a katakana So) ends in the byte of a backslash.
    const std::string value = "C:\\\x83\x5C\\u.log";
    // Only the backslashes that are whole characters are doubled; the trail byte of the two-byte
    // character stays single, and parsing under the same code page gives back the original value.
    const std::string token = QuotedOptionToken("log", value);
    EXPECT_EQ(token, "\"-log=C:\\\\\x83\x5C\\\\u.log\"");
    CmdLine line("prog " + token, kInstallerFlags);
    std::string back;
    EXPECT_TRUE(line.getValue("log", back, false));
    EXPECT_EQ(back, value);
}

// A file name is handed to the system whole: characters that the ANSI code
// page lacks stay in the wide value.
TEST(CmdLineWideValue, KeepsWhatTheCodePageLacks)
{
    // getWideValue returns the UTF-16 value untouched, while getValue narrows it, and each of the
    // two characters the code page lacks becomes one question mark.
    CmdLine line(std::wstring(L"prog -log=C:\\\x0416\x4E2D.log -flag"), kInstallerFlags);
    std::wstring value;
    EXPECT_TRUE(line.getWideValue("LOG", value, true));
    EXPECT_EQ(value, L"C:\\\x0416\x4E2D.log");
    std::string narrow;
    EXPECT_TRUE(line.getValue("log", narrow, false));
    EXPECT_EQ(narrow, "C:\\??.log");
    // getWideValue fails both for a flag and for a name that is absent, and the failed call on
    // flag does not mark it as used.
    EXPECT_FALSE(line.getWideValue("flag", value, true));
    EXPECT_FALSE(line.getWideValue("missing", value, true));
    // Only log was taken, so flag is the single leftover and rejectLeftovers must throw.
    try {
        line.rejectLeftovers(false);
        ADD_FAILURE() << "the unused flag is no leftover";
    } catch (const CmdLine::Err& e) {
        EXPECT_STREQ(e.what(), "Invalid command parameter: -flag.");
    }
}
