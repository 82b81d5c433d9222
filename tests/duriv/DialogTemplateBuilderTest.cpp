/*
 * Checks the bytes DialogTemplateBuilder produces: a little-endian dialog template header followed
 * by the title and, when set, the font. create writes the header with the set-font style bit
 * cleared, and setFont sets it again and adds the point size and typeface. setTitle and setFont
 * may be called in either order and replace earlier values without a trace.
 */
#include "duriv/DialogTemplateBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// popup | visible | caption | system menu | sizing border | set-foreground
const std::uint32_t ToolStyle = 0x90CC0200;
const std::uint32_t ToolWindowExStyle = 0x80;

// 22 little-endian bytes: style, extended style, item count, x, y, width, height, then an empty
// menu and class; the title follows.
const Bytes Header190 = {
    0x00, 0x02, 0xCC, 0x90,  // style, font bit removed
    0x80, 0x00, 0x00, 0x00,  // extended style
    0x00, 0x00,              // no items
    0x00, 0x00, 0x00, 0x00,  // x, y
    0xBE, 0x00, 0xBE, 0x00,  // 190 by 190
    0x00, 0x00,              // no menu
    0x00, 0x00,              // default class
};

// a is taken by value, so the caller's vector is left as it was.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DialogTemplateBuilder, CreateWritesTheHeaderWithoutFont)
{
    DialogTemplateBuilder b;
    // The set-font bit passed in is still cleared because no font was set; the two trailing zeros
    // are the empty title.
    b.create(ToolStyle | DialogTemplateBuilder::SetFontStyle, ToolWindowExStyle, 0, 0, 190, 190, 0);
    EXPECT_EQ(b.bytes(), Cat(Header190, {0x00, 0x00}));
    EXPECT_EQ(b.bytes().size(), 24u);
}

TEST(DialogTemplateBuilder, SignedPositionsAndItemCount)
{
    DialogTemplateBuilder b;
    // The item count 0x0102 comes before the coordinates; -1 is FF FF, and -300 is 0xFED4, written
    // D4 FE.
    b.create(0x12345678, 0x9ABCDEF0, -1, -300, 0x7FFF, 2, 0x0102);
    const Bytes expected = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A, 0x02, 0x01, 0xFF, 0xFF,
                            0xD4, 0xFE, 0xFF, 0x7F, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // 0x12345678 has the font bit (0x40) set in 0x78: it is cleared to 0x38.
    Bytes want = expected;
    want[0] = 0x38;
    EXPECT_EQ(b.bytes(), want);
}

TEST(DialogTemplateBuilder, TitleAndFontInEitherOrder)
{
    const Bytes title = {'A', 0, 'b', 0, 0, 0};
    // The point size 8 as a 16-bit value, then the typeface in UTF-16 with its terminating zero.
    const Bytes font = {0x08, 0x00, 'M', 0, 'S', 0, 0, 0};
    Bytes expected = Cat(Cat(Header190, title), font);
    expected[0] = 0x40;  // the font bit is back

    DialogTemplateBuilder titleFirst;
    titleFirst.create(ToolStyle, ToolWindowExStyle, 0, 0, 190, 190, 0);
    titleFirst.setTitle("Ab");
    titleFirst.setFont(8, "MS");
    EXPECT_EQ(titleFirst.bytes(), expected);

    DialogTemplateBuilder fontFirst;
    fontFirst.create(ToolStyle, ToolWindowExStyle, 0, 0, 190, 190, 0);
    fontFirst.setFont(8, "MS");
    fontFirst.setTitle("Ab");
    EXPECT_EQ(fontFirst.bytes(), expected);
}

TEST(DialogTemplateBuilder, ReplacingTitleAndFontLeavesNoTrace)
{
    DialogTemplateBuilder b;
    b.create(ToolStyle, ToolWindowExStyle, 0, 0, 190, 190, 0);
    b.setTitle("A long first title");
    b.setFont(10, "Some Typeface");
    b.setTitle("");
    b.setFont(9, "X");
    // Only the last title, empty and so just its terminator, and the last font remain.
    Bytes expected = Cat(Cat(Header190, {0x00, 0x00}), {0x09, 0x00, 'X', 0, 0, 0});
    expected[0] = 0x40;
    EXPECT_EQ(b.bytes(), expected);
}

TEST(DialogTemplateBuilder, TitleCharactersBecomeUtf16)
{
    DialogTemplateBuilder b;
    b.create(0, 0, 0, 0, 10, 10, 0);
    b.setTitle("\xE9t\xE9");  // Latin-1 letters of the code page
    // Style 0, so no font bit; width 10 sits at offset 14 and height 10 at offset 16 in an
    // otherwise zero header.
    Bytes expected(22, 0);
    expected[14] = 10;
    expected[16] = 10;
    expected = Cat(expected, {0xE9, 0x00, 't', 0x00, 0xE9, 0x00, 0x00, 0x00});
    EXPECT_EQ(b.bytes(), expected);
}

}  // namespace
