/*
 * Tests conversion between registry value bytes and texts. ParseMultiStringData splits at zero
 * bytes and treats one extra zero as the end of the list. ParseStringData takes the text up to the
 * first zero byte. MultiStringData and StringData build terminated data. Both parsers require
 * non-empty data to end in a zero byte, and they replace the output on success.
 */
#include "RiRavLib/RegistryData.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

std::string Bytes(const char* data, size_t size)
{
    // The length is passed so that embedded zero bytes stay in the string instead of ending it.
    return std::string(data, size);
}

struct MultiCase {
    const char* what;
    std::string data;
    Texts texts;
};

TEST(ParseMultiStringData, SplitsAtZeroBytesAndDropsTheListTerminator)
{
    const MultiCase cases[] = {
        {"terminated list", Bytes("a\0b\0\0", 5), {"a", "b"}},
        {"no list terminator", Bytes("a\0", 2), {"a"}},
        {"two texts without list terminator", Bytes("ab\0cd\0", 6), {"ab", "cd"}},
        {"single zero byte", Bytes("\0", 1), {}},
        {"no data at all", "", {}},
        {"empty text inside", Bytes("a\0\0b\0\0", 6), {"a", "", "b"}},
        {"leading empty text", Bytes("\0a\0\0", 4), {"", "a"}},
        {"two zero bytes", Bytes("\0\0", 2), {""}},
        {"trailing empty text", Bytes("a\0\0\0", 4), {"a", ""}},
    };
    for (const MultiCase& c : cases) {
        // The output starts non-empty to show that it is replaced, not appended to.
        Texts texts = {"left over"};
        EXPECT_TRUE(ParseMultiStringData(c.data, texts)) << c.what;
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

TEST(ParseMultiStringData, RejectsDataWithoutFinalZeroByte)
{
    for (const std::string& data : {std::string("a"), Bytes("a\0b", 3)}) {
        Texts texts = {"left over"};
        EXPECT_FALSE(ParseMultiStringData(data, texts)) << data;
        // A rejected value also leaves the list empty.
        EXPECT_TRUE(texts.empty());
    }
}

TEST(MultiStringData, EndsEveryTextAndTheList)
{
    EXPECT_EQ(MultiStringData({"a", "b"}), Bytes("a\0b\0\0", 5));
    EXPECT_EQ(MultiStringData({"a", "", "b"}), Bytes("a\0\0b\0\0", 6));
    EXPECT_EQ(MultiStringData({}), Bytes("\0\0", 2));
}

TEST(MultiStringData, ListsWithTextsReadBackUnchanged)
{
    // An empty list is not in the round trip: its data, two zero bytes, parses back as one empty
    // text.
    const Texts lists[] = {{"a"}, {"\\??\\C:\\x", "", "\\??\\C:\\y", "!\\??\\C:\\z"}, {"a", "", "b"}, {"a", ""}};
    for (const Texts& list : lists) {
        Texts back;
        ASSERT_TRUE(ParseMultiStringData(MultiStringData(list), back));
        EXPECT_EQ(back, list);
    }
}

TEST(ParseStringData, TextUpToFirstZeroByte)
{
    std::string text = "left over";
    EXPECT_TRUE(ParseStringData("", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(ParseStringData(Bytes("abc\0", 4), text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(ParseStringData(Bytes("abc\0def\0", 8), text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(ParseStringData(Bytes("\0", 1), text));
    EXPECT_EQ(text, "");
}

TEST(ParseStringData, RejectsUnterminatedData)
{
    std::string text;
    EXPECT_FALSE(ParseStringData("abc", text));
    EXPECT_FALSE(ParseStringData(Bytes("a\0b", 3), text));
}

TEST(StringData, StoresTheTerminator)
{
    EXPECT_EQ(StringData("abc"), Bytes("abc\0", 4));
    EXPECT_EQ(StringData(""), Bytes("\0", 1));
    // Text after an embedded zero byte is dropped before the terminator is added.
    EXPECT_EQ(StringData(Bytes("ab\0cd", 5)), Bytes("ab\0", 3));
}

} // namespace
