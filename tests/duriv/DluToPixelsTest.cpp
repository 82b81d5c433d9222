#include "duriv/DluToPixels.h"

#include <gtest/gtest.h>

namespace {

TEST(DluToPixels, RoundsToTheNearestPixelAsTheSystemDoes)
{
    // 8-point "MS Sans Serif" at 96 dpi: 6 by 13 pixels of base units.
    DluToPixels dlu(6, 13);
    struct {
        int units, horizontal, vertical;
    } cases[] = {
        {0, 0, 0},
        {1, 2, 2},      // 1.5 and 1.625 round up
        {2, 3, 3},      // 3 and 3.25
        {3, 5, 5},      // 4.5 rounds away from zero; 4.875
        {4, 6, 7},      // 6.5 rounds up
        {80, 120, 130},
        {289, 434, 470},  // 433.5 and 469.625
        {-1, -2, -2},   // an unanchored edge stays unanchored
        {-4, -6, -7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dlu.horizontal(c.units), c.horizontal) << c.units;
        EXPECT_EQ(dlu.vertical(c.units), c.vertical) << c.units;
    }
}

TEST(DluToPixels, ZeroAndNegativeSurviveTinyBaseUnits)
{
    // With a base unit of 1 pixel a unit rounds to nothing; a -1 must not
    // turn into an anchored 0.
    DluToPixels dlu(1, 1);
    EXPECT_EQ(dlu.horizontal(0), 0);
    EXPECT_LT(dlu.horizontal(-1), 0);
    EXPECT_LT(dlu.vertical(-1), 0);
    EXPECT_EQ(dlu.horizontal(4), 1);
}

TEST(DluToPixels, RectMapsEachValueOnItsAxis)
{
    DluToPixels dlu(8, 16);  // 2 pixels per unit on both axes
    std::array<int, 4> r = dlu.rect({7, 23, -1, 135});
    EXPECT_EQ(r[0], 14);
    EXPECT_EQ(r[1], 46);
    EXPECT_LT(r[2], 0);
    EXPECT_EQ(r[3], 270);
    DluToPixels tall(6, 16);
    std::array<int, 4> t = tall.rect({4, 4, 8, 8});
    EXPECT_EQ(t[0], 6);   // horizontal
    EXPECT_EQ(t[1], 8);   // vertical
    EXPECT_EQ(t[2], 12);
    EXPECT_EQ(t[3], 16);
}

}  // namespace
