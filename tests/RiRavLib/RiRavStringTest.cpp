/*
 * Tests RiRavString: size() counts the terminating zero while length() does not, except that an
 * empty string has size 0. Copies have separate storage, and appending or assigning from the
 * string's own text gives the right result. Misuse of Substring and indexing stops through the
 * assertion handler, whose message carries the failed condition.
 */
#include "RiRavLib/RiRavString.h"

#include "AssertDeath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Built from c_str() and length() so that embedded zeros take part in the comparison.
std::string Text(const RiRavString& s)
{
    return std::string(s.c_str(), s.length());
}

} // namespace

TEST(RiRavString, ConstructionCountsTheTerminatingZero)
{
    // Each row gives the expected text and size: "hello" has size 6, and an explicit length of 3
    // gives "hel" with size 4.
    struct Case {
        const char* label;
        RiRavString value;
        std::string text;
        std::size_t size;
    } cases[] = {
        {"default", RiRavString(), "", 0},
        {"empty text", RiRavString(""), "", 0},
        {"whole text", RiRavString("hello"), "hello", 6},
        {"explicit length", RiRavString("hello", 3), "hel", 4},
        {"embedded zero kept with a length", RiRavString("a\0b", 3), std::string("a\0b", 3), 4},
        {"null text", RiRavString(nullptr), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Text(c.value), c.text);
        EXPECT_EQ(c.value.size(), c.size);
        EXPECT_EQ(c.value.length(), c.text.size());
        // Even an empty or null-built string has a readable zero at index length().
        EXPECT_EQ(c.value.c_str()[c.value.length()], '\0');
    }
}

TEST(RiRavString, AssignAppendAndCopyAreIndependent)
{
    RiRavString a("abc");
    RiRavString b(a);
    b.Append("def");
    b += RiRavString("!");
    EXPECT_EQ(Text(a), "abc");
    EXPECT_EQ(Text(b), "abcdef!");
    a = b;
    b[0] = 'X';
    EXPECT_EQ(Text(a), "abcdef!");
    a = "";
    EXPECT_EQ(Text(a), "");
    a.Append("xy", 1);
    EXPECT_EQ(Text(a), "x");
}

TEST(RiRavString, PiecesOfItselfSurviveReallocation)
{
    RiRavString s("abcdef");
    // Appending the string to itself doubles it; the next Append reads "ef" from offset 10 of its
    // own storage, which may move meanwhile.
    s.Append(s);
    EXPECT_EQ(Text(s), "abcdefabcdef");
    s.Append(s.c_str() + 10);
    EXPECT_EQ(Text(s), "abcdefabcdefef");
    // Assigning 4 characters from offset 3 of "abcdefabcdefef" gives "defa".
    s.Assign(s.c_str() + 3, 4);
    EXPECT_EQ(Text(s), "defa");
}

TEST(RiRavString, SubstringStopsAtTheEnd)
{
    RiRavString s("installer");
    struct Case {
        std::size_t off, extend;
        const char* expected;
    } cases[] = {
        {0, 7, "install"}, {7, 2, "er"}, {9, 0, ""}, {2, 0, ""},
        // The check admits one more than the length; the zero is not copied.
        {7, 3, "er"},
        {9, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(s.Substring(c.off, c.extend)), c.expected) << c.off << "+" << c.extend;
}

TEST(RiRavStringDeathTest, MisuseStopsThroughTheAssertionHandler)
{
    RiRavString s("abc");
    EXPECT_DEATH(s.Substring(4, 0), AssertionPattern("RiRavLib/RiRavString", "off <= str.size()"));
    EXPECT_DEATH(s.Substring(1, 4), AssertionPattern("RiRavLib/RiRavString", "off + extend <= str.size() + 1"));
    // An extend that wraps around in off + extend must not slip through.
    EXPECT_DEATH(s.Substring(2, SIZE_MAX), AssertionPattern("RiRavLib/RiRavString", "off + extend <= str.size() + 1"));
    EXPECT_DEATH(s[3] = 'x', AssertionPattern("RiRavLib/RiRavString", "!af_ && i<length()"));
    EXPECT_DEATH(RiRavString()[0], AssertionPattern("RiRavLib/RiRavString", "!af_ && i<length()"));
}
