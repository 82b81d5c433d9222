/*
 * Tests the anchoring logic that needs no windows. AnchoredRect computes a child's new rectangle
 * from its edge distances, its current rectangle and the client size, and AnchorTable keeps
 * anchors by control identifier or by child handle. Its layout finds each window through a lookup
 * callback and reports results through a placement callback, so the test feeds in a map of fake
 * windows and records the placements in order.
 */
#include "duriv/AnchorTable.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Marks an unanchored edge, matching the -1 fields of a fresh entry.
const int No = -1;

TEST(AnchoredRect, EachEdgeFollowsItsOwnSideOfTheClientArea)
{
    // A child at (10, 20)-(60, 40) in a client area that grows to 300 x 200.
    const PixelRect now{10, 20, 60, 40};
    struct {
        const char* what;
        AnchorRect anchor;
        PixelRect expected;
    } cases[] = {
        {"left only: moves to the distance, keeps its width", {5, No, No, No}, {5, 20, 55, 40}},
        {"top only", {No, 3, No, No}, {10, 3, 60, 23}},
        {"right only: keeps its width and follows the right edge", {No, No, 7, No}, {243, 20, 293, 40}},
        {"bottom only", {No, No, No, 7}, {10, 173, 60, 193}},
        {"left and right: stretches", {10, No, 7, No}, {10, 20, 293, 40}},
        {"top and bottom: stretches", {No, 20, No, 30}, {10, 20, 60, 170}},
        {"all four", {1, 2, 3, 4}, {1, 2, 297, 196}},
        {"right and bottom: moves as a corner", {No, No, 10, 10}, {240, 170, 290, 190}},
        {"zero distances are anchored", {0, 0, 0, 0}, {0, 0, 300, 200}},
    };
    // Worked: right only at 7 in width 300 puts right at 293 and keeps the width of 50, so left is
    // 243.
    for (const auto& c : cases)
        EXPECT_EQ(AnchoredRect(c.anchor, now, 300, 200), c.expected) << c.what;
}

TEST(AnchoredRect, ShrinkingBelowTheDistancesInvertsNothingSilently)
{
    // Both sides anchored in a client narrower than the distances: the
    // arithmetic is kept as it is; the dialog's minimum size prevents it.
    PixelRect r = AnchoredRect({50, No, 50, No}, {50, 0, 150, 10}, 80, 100);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right, 30);
}

TEST(AnchorTable, AddSetsRepaintFromItsFlags)
{
    AnchorTable t;
    // add sets repaint from its two flags and overwrites the 99 passed in: true,false gives 0,
    // true,true gives 1, false,true gives -1.
    t.add(1, {No, No, No, 7, 99}, true, false);
    t.add(2, {1, No, 1, 27}, true, true);
    t.add(3, {No, No, No, 100}, false, true);
    EXPECT_EQ(t.entry(1).repaint, 0);
    EXPECT_EQ(t.entry(1).bottom, 7);
    EXPECT_EQ(t.entry(2).repaint, 1);
    EXPECT_EQ(t.entry(2).left, 1);
    EXPECT_EQ(t.entry(3).repaint, -1);

    // entry makes a missing entry with every field -1, which IsAnchorIgnored reports as nothing
    // anchored.
    AnchorRect& fresh = t.entry(4);
    EXPECT_EQ(fresh.left, -1);
    EXPECT_EQ(fresh.top, -1);
    EXPECT_EQ(fresh.right, -1);
    EXPECT_EQ(fresh.bottom, -1);
    EXPECT_EQ(fresh.repaint, -1);
    EXPECT_TRUE(IsAnchorIgnored(fresh));
}

TEST(AnchorTable, LayoutPlacesChildrenFirstSkipsIgnoredAndMissing)
{
    AnchorTable t;
    t.add(1001, {50, No, 7, No}, true, false);
    t.add(1002, {No, 5, 7, No}, false, false);
    t.entry(1003);                                      // nothing anchored
    t.add(1004, {No, No, No, 47}, true, true);         // no such control
    AnchorRect& child = t.entryForChild(0xABCD);
    child.left = 0;
    child.top = 0;
    child.right = 0;
    child.bottom = 0;

    // Keys pair byId with the identifier or handle; 1004 is absent, so the lookup returns nullopt
    // and that entry is skipped.
    std::map<std::pair<bool, std::uintptr_t>, PixelRect> windows = {
        {{true, 1001}, {50, 100, 200, 112}},
        {{true, 1002}, {150, 5, 250, 15}},
        {{true, 1003}, {1, 1, 2, 2}},
        {{false, 0xABCD}, {3, 3, 10, 10}},
    };
    std::vector<AnchorTable::Placement> placed;
    t.layout(
        400, 300,
        [&](bool byId, std::uintptr_t key) -> std::optional<PixelRect> {
            auto it = windows.find({byId, key});
            if (it == windows.end())
                return std::nullopt;
            return it->second;
        },
        [&](const AnchorTable::Placement& p) { placed.push_back(p); });

    // The handle entry comes first, then 1001 and 1002; the ignored 1003 and the missing 1004 give
    // no placement.
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_FALSE(placed[0].byControlId);
    EXPECT_EQ(placed[0].key, 0xABCDu);
    EXPECT_EQ(placed[0].rect, (PixelRect{0, 0, 400, 300}));
    EXPECT_EQ(placed[1].key, 1001u);
    EXPECT_EQ(placed[1].rect, (PixelRect{50, 100, 393, 112}));
    EXPECT_EQ(placed[1].repaint, 0);
    EXPECT_EQ(placed[2].key, 1002u);
    // Right at 400 - 7 = 393 with the width of 100 kept gives left 293; top moves to 5 and the
    // height of 10 is kept.
    EXPECT_EQ(placed[2].rect, (PixelRect{293, 5, 393, 15}));
    EXPECT_EQ(placed[2].repaint, -1);
}

}  // namespace
