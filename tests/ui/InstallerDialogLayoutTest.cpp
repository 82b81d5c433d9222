/*
 * These tests check the dialog's layout arithmetic, with no window involved. They cover four
 * things: the anchor list that fixes each control's distances from the client edges, the search
 * for a sites-list height, how far the dialog may grow within the work area, and the minimum
 * tracking and button positions. Anchors come back as a vector in the order the dialog adds them,
 * and each test finds a control in it by id through Find. The bottom distances of controls above
 * the list shift with the list's height only when there are sites.
 */
#include "ui/InstallerDialogLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

// A linear scan that returns the first anchor with the id, or nullptr when none has it. The
// pointer points into the caller's vector.
const DialogAnchor* Find(const std::vector<DialogAnchor>& anchors, int id)
{
    for (const DialogAnchor& a : anchors)
        if (a.controlId == id)
            return &a;
    return nullptr;
}

TEST(InstallerDialogAnchors, ListHeightMovesEverythingAboveTheList)
{
    // Worked case with sites and h 30: replace sits at 100 + 30 = 130, and the line, licence and
    // view keep their 16, 20 and 35 offsets above it. Without sites the same h leaves replace at
    // 100.
    struct {
        const char* what;
        bool hasSites;
        int h;
        int replace, line, licence, view;
    } cases[] = {
        {"no sites", false, 30, 100, 116, 120, 135},
        {"a list of 30 units", true, 30, 130, 146, 150, 165},
        {"a list that could not be resized", true, 12, 112, 128, 132, 147},
    };
    for (const auto& c : cases) {
        std::vector<DialogAnchor> a = InstallerDialogAnchors(c.hasSites, c.h);
        // Only the replace anchor's presence is asserted before the ids below are read.
        ASSERT_NE(Find(a, 1015), nullptr);
        EXPECT_EQ(Find(a, 1015)->distances.bottom, c.replace) << c.what;
        EXPECT_EQ(Find(a, 1009)->distances.bottom, c.line) << c.what;
        EXPECT_EQ(Find(a, 1006)->distances.bottom, c.licence) << c.what;
        EXPECT_EQ(Find(a, 1005)->distances.bottom, c.view) << c.what;
        // Id 1014 is in the list exactly when there are sites.
        EXPECT_EQ(Find(a, 1014) != nullptr, c.hasSites) << c.what;
        // Controls below the list do not depend on it.
        EXPECT_EQ(Find(a, 1016)->distances.bottom, 88) << c.what;
    }
}

TEST(InstallerDialogAnchors, OrderAndRepaintAsTheDialogAddsThem)
{
    std::vector<DialogAnchor> a = InstallerDialogAnchors(true, 30);
    const int order[] = {1, 2, 1010, 1012, 1007, 1001, 1018, 1011, 1019, 1017,
                         1016, 1014, 1015, 1009, 1006, 1005, 1013, 1008, 1002};
    // All 19 ids must be present, in the order given.
    ASSERT_EQ(a.size(), sizeof order / sizeof order[0]);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].controlId, order[i]) << i;

    EXPECT_FALSE(Find(a, 1014)->invalidate);
    // These three ids are both invalidated and erased. Id 1001 is invalidated but not erased.
    for (int line : {1010, 1009, 1013}) {
        EXPECT_TRUE(Find(a, line)->invalidate) << line;
        EXPECT_TRUE(Find(a, line)->erase) << line;
    }
    EXPECT_TRUE(Find(a, 1001)->invalidate);
    EXPECT_FALSE(Find(a, 1001)->erase);

    // The licence view is anchored on all four sides: it takes the growth.
    const AnchorRect& view = Find(a, 1005)->distances;
    EXPECT_EQ(view.left, 7);
    EXPECT_EQ(view.top, 23);
    EXPECT_EQ(view.right, 7);
    const AnchorRect& location = Find(a, 1001)->distances;
    EXPECT_EQ(location.left, 50);
    // Only the sign of the top distance is checked here.
    EXPECT_LT(location.top, 0);
    EXPECT_EQ(location.right, 7);
    EXPECT_EQ(location.bottom, 47);
}

// The controls that follow the bottom edge, stacked in rows that meet (the
// radio buttons, the list between them): where two are apart in dialog
// units they are apart in pixels, at every vertical base unit from 96 DPI's
// smallest fonts to beyond 200 % (the dialog's own conversion of the
// template overlaps neighbours by a pixel at 96 and 144 DPI).
TEST(InstallerDialogAnchors, ControlsApartInDialogUnitsStayApartInPixels)
{
    struct Span {
        int id;
        int top, bottom;  // distances from the client area's bottom edge
    };
    for (bool hasSites : {false, true}) {
        for (int baseY = 8; baseY <= 40; ++baseY) {
            // The horizontal base is half the vertical one. For example, baseY 13 gives the (6,
            // 13) pair used further down.
            const DluToPixels dlu(baseY / 2, baseY);
            std::vector<Span> units, pixels;
            for (const DialogAnchor& a : InstallerDialogAnchors(hasSites, 27)) {
                // Anchors with a negative height take no part in the stacking check. That leaves
                // 14 spans, or 15 when the sites list is added.
                if (a.height < 0)
                    continue;
                const int bottom = a.distances.bottom;
                // Distances grow upward from the bottom edge, so a span's top is its bottom plus
                // its height.
                units.push_back({a.controlId, bottom + a.height, bottom});
                pixels.push_back({a.controlId, dlu.vertical(bottom) + AnchoredHeight(dlu, bottom, a.height),
                                  dlu.vertical(bottom)});
            }
            ASSERT_EQ(units.size(), hasSites ? 15u : 14u);
            for (size_t i = 0; i < units.size(); ++i) {
                EXPECT_GT(pixels[i].top, pixels[i].bottom) << units[i].id << " is no pixel high at " << baseY;
                for (size_t j = i + 1; j < units.size(); ++j) {
                    // Rows that merely touch, where one top equals the other's bottom, count as
                    // apart.
                    const bool apart = units[i].top <= units[j].bottom || units[j].top <= units[i].bottom;
                    const bool apartInPixels = pixels[i].top <= pixels[j].bottom || pixels[j].top <= pixels[i].bottom;
                    if (apart)
                        EXPECT_TRUE(apartInPixels) << units[i].id << " and " << units[j].id << " at " << baseY;
                }
            }
        }
    }
}

TEST(SitesListHeight, GrowsUntilEnoughRowsShow)
{
    // A list that shows one row per 9 units.
    auto rowsOf9 = [](int height) -> std::optional<int> { return height / 9; };
    struct {
        int sites, height;
    } cases[] = {{1, 10}, {2, 18}, {3, 27}, {4, 36}, {5, 36}, {12, 36}};
    for (const auto& c : cases)
        EXPECT_EQ(SitesListHeight(c.sites, rowsOf9), c.height) << c.sites;
}

TEST(SitesListHeight, FailedResizes)
{
    // A resize that always fails yields 12. When resizing fails from 14 up, 13 comes back. A list
    // that never shows a row runs up to MaxSitesListHeight.
    EXPECT_EQ(SitesListHeight(3, [](int) -> std::optional<int> { return std::nullopt; }), 12);
    auto failsFrom14 = [](int height) -> std::optional<int> {
        if (height >= 14)
            return std::nullopt;
        return 0;
    };
    EXPECT_EQ(SitesListHeight(3, failsFrom14), 13);
    EXPECT_EQ(SitesListHeight(3, [](int) -> std::optional<int> { return 0; }), MaxSitesListHeight);
}

TEST(InstallerDialogSizes, GrowthIsCappedByTheWorkArea)
{
    struct {
        int current, extra, work, expected;
    } cases[] = {
        {460, 130, 1000, 590},  // room enough
        {460, 130, 738, 574},   // 738 * 7 / 9 = 574
        {600, 130, 738, 600},   // already taller than 7/9: unchanged
        {460, 130, 592, 460},   // 592 * 7 / 9 = 460, not smaller
    };
    // The expected height is current plus extra, capped at 7/9 of the work area but never below
    // current: for example, 460 + 130 is cut to 574 when the work area is 738.
    for (const auto& c : cases)
        EXPECT_EQ(GrownDialogHeight(c.current, c.extra, c.work), c.expected) << c.work;
}

TEST(InstallerDialogSizes, MinimumTrackingSizes)
{
    DluToPixels dlu(6, 13);
    // Border width 4 is counted on both sides (8), and caption height 18 once.
    TrackSize dialog = InstallerDialogMinimumSize(dlu, 4, 18);
    EXPECT_EQ(dialog.width, 360 + 8 + 6);
    EXPECT_EQ(dialog.height, 390 + 18 + 8 + 7);
    TrackSize contents = PackageContentsMinimumSize(dlu, 4, 18);
    EXPECT_EQ(contents.width, 225 + 8 + 6);
    EXPECT_EQ(contents.height, 163 + 18 + 8 + 7);  // 162.5 rounds up
}

TEST(InstallerDialogSizes, ButtonsSplitAroundTheCentre)
{
    DluToPixels dlu(6, 13);  // 3 units = 5 pixels (4.5 rounded), 2 units = 3
    struct {
        int width, installRight, cancelLeft;
    } cases[] = {{600, 305, 303}, {601, 305, 303}, {0, 5, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(InstallButtonRightDistance(dlu, c.width), c.installRight) << c.width;
        EXPECT_EQ(CancelButtonLeftDistance(dlu, c.width), c.cancelLeft) << c.width;
    }
}

}  // namespace
