#include "RiRavLib/HostCodePage.h"
#include "RiRavLib/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code page 932 bytes of the characters these tests need: the second byte of
// the first three is 0x5C, the backslash; the last two differ only in an
// ASCII letter's case in their second byte.
const std::string kHyou = "\x95\x5C";     // 表
const std::string kSo = "\x83\x5C";       // ソ
const std::string kNou = "\x94\x5C";      // 能
const std::string kA = "\x83\x41";        // ア
const std::string kDi = "\x83\x61";       // ヂ
const std::string kShi = "\x8E\xA6";      // 示

struct PathCase {
    const char* what;
    unsigned codePage;
    std::string path;
    std::string last;       // LastPathComponent
    std::string head;       // SplitAtLastComponent().head
    bool endsWithBackslash;
    bool hasSeparator;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.what << " (code page " << c.codePage << ")";
}

class PathSplitting : public testing::TestWithParam<PathCase> {};

TEST_P(PathSplitting, NeverTakesASecondByteForASeparator)
{
    const PathCase& c = GetParam();
    ScopedHostAnsiCodePage codePage(c.codePage);
    EXPECT_EQ(LastPathComponent(c.path), c.last);
    EXPECT_EQ(SplitAtLastComponent(c.path).head, c.head);
    EXPECT_EQ(EndsWithBackslash(c.path), c.endsWithBackslash);
    EXPECT_EQ(HasPathSeparator(c.path), c.hasSeparator);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathSplitting,
    testing::Values(
        PathCase{"a plain path", 1252, "C:\\Sites\\Vantrel-Lab", "Vantrel-Lab", "C:\\Sites", false, true},
        PathCase{"one trailing backslash", 1252, "C:\\Sites\\Vantrel-Lab\\", "Vantrel-Lab", "C:\\Sites", true, true},
        PathCase{"a slash is a separator to look for", 1252, "Vantrel/Lab", "Vantrel/Lab", "", false, true},
        PathCase{"no separator", 1252, "Vantrel-Two Words", "Vantrel-Two Words", "", false, false},
        PathCase{"0x5C second bytes in the folders", 932, "C:\\" + kHyou + kShi + "\\Vantrel-" + kSo + "x",
                 "Vantrel-" + kSo + "x", "C:\\" + kHyou + kShi, false, true},
        PathCase{"a last folder ending in a 0x5C second byte", 932, "C:\\s\\Vantrel-" + kNou,
                 "Vantrel-" + kNou, "C:\\s", false, true},
        PathCase{"the same with a real trailing backslash", 932, "C:\\s\\Vantrel-" + kNou + "\\",
                 "Vantrel-" + kNou, "C:\\s", true, true},
        PathCase{"a site name whose only 0x5C bytes are second bytes", 932, "Vantrel-" + kSo + kHyou,
                 "Vantrel-" + kSo + kHyou, "", false, false},
        PathCase{"the same bytes read as single-byte text", 1252, "Vantrel-" + kSo + "x", "x",
                 "Vantrel-\x83", false, true}));

TEST(JoinPath, AddsOneBackslashUnlessTheDirectoryEndsInOne)
{
    EXPECT_EQ(JoinPath("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(JoinPath("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(JoinPath("C:\\a\\", "\\b"), "C:\\a\\b");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(JoinPath("C:\\a", ""), "C:\\a");

    ScopedHostAnsiCodePage codePage(932);
    // The folder ends in a character whose second byte is 0x5C: that is no
    // backslash, so one goes between.
    EXPECT_EQ(JoinPath("C:\\" + kHyou, "uninst.exe"), "C:\\" + kHyou + "\\uninst.exe");
    EXPECT_EQ(JoinPath("C:\\" + kHyou + "\\", "uninst.exe"), "C:\\" + kHyou + "\\uninst.exe");
}

TEST(IsFullPath, OnlyADriveRootOrAShareNamesItsPlace)
{
    for (const char* full : {"C:\\", "c:\\Program Files\\Corvane Vantrel", "\\\\server\\share\\x", "\\\\?\\C:\\x"})
        EXPECT_TRUE(IsFullPath(full)) << full;
    for (const char* relative : {"", "Corvane Vantrel-Lab", "\\Corvane Vantrel", "C:Corvane", "C:", ".\\x", "1:\\x"})
        EXPECT_FALSE(IsFullPath(relative)) << relative;
}

TEST(WithoutTrailingBackslashes, KeepsTheRootAndSecondBytes)
{
    EXPECT_EQ(WithoutTrailingBackslashes("C:\\a\\\\"), "C:\\a");
    EXPECT_EQ(WithoutTrailingBackslashes("C:\\"), "C:\\");
    EXPECT_EQ(WithoutTrailingBackslashes("\\"), "\\");
    EXPECT_EQ(WithoutTrailingBackslashes("C:\\a"), "C:\\a");

    ScopedHostAnsiCodePage codePage(932);
    EXPECT_EQ(WithoutTrailingBackslashes("C:\\" + kSo), "C:\\" + kSo);
    EXPECT_EQ(WithoutTrailingBackslashes("C:\\" + kSo + "\\"), "C:\\" + kSo);
}

TEST(EqualsIgnoreCase, FoldsAsciiLettersOnly)
{
    EXPECT_TRUE(EqualsIgnoreCase("NUL=C:\\PROGRA~1\\x.exe", "nul=c:\\progra~1\\X.EXE"));
    EXPECT_FALSE(EqualsIgnoreCase("NUL=C:\\a", "NUL=C:\\a "));
    EXPECT_FALSE(EqualsIgnoreCase("[", "{"));
    EXPECT_FALSE(EqualsIgnoreCase("\xC4", "\xE4"));  // Latin-1 letters are not folded
    EXPECT_TRUE(EqualsIgnoreCase("", ""));
}

TEST(EqualsIgnoreCase, NeverFoldsTheSecondByteOfADoubleByteCharacter)
{
    ScopedHostAnsiCodePage codePage(932);
    // Two different sites: their second bytes differ only as 'A' and 'a' do.
    EXPECT_FALSE(EqualsIgnoreCase("Vantrel-" + kA, "Vantrel-" + kDi));
    EXPECT_TRUE(EqualsIgnoreCase("VANTREL-" + kA, "vantrel-" + kA));
    EXPECT_FALSE(StartsWithIgnoreCase("Vantrel-" + kDi + "x", "vantrel-" + kA));
    EXPECT_TRUE(StartsWithIgnoreCase("Vantrel-" + kA + "x", "vantrel-" + kA));
    // A prefix that would end between the two bytes of a character is none.
    EXPECT_FALSE(StartsWithIgnoreCase("Vantrel-" + kA, "Vantrel-\x83"));
}

}  // namespace
