/*
 * Tests window-centring arithmetic. WorkAreaCentre gives a work area's middle point, and
 * CenteredWindowOrigin centres a window of a given size on a point, then pulls it inside the work
 * area, with the left and top edges winning when it does not fit.
 */
#include "duriv/CenterWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(CenterWindow, WorkAreaCentre)
{
    EXPECT_EQ(WorkAreaCentre({0, 0, 1024, 738}), (PixelPoint{512, 369}));
    // (1125 - 100) / 2 = 512 and (801 - 30) / 2 = 385, each added to the origin.
    EXPECT_EQ(WorkAreaCentre({100, 30, 1125, 801}), (PixelPoint{612, 415}));   // odd sizes round down
    EXPECT_EQ(WorkAreaCentre({-1280, 0, 0, 1024}), (PixelPoint{-640, 512}));  // a monitor left of the main one
}

TEST(CenterWindow, CentresAndKeepsInsideTheWorkArea)
{
    const PixelRect work{0, 0, 1024, 738};
    struct {
        const char* what;
        PixelRect work;
        int width, height;
        PixelPoint centre;
        PixelPoint origin;
    } cases[] = {
        {"on the work area's centre", work, 400, 300, {512, 369}, {312, 219}},
        {"odd sizes: half rounds down", work, 401, 301, {512, 369}, {312, 219}},
        {"pointer near the bottom right: pulled back in", work, 400, 300, {1000, 700}, {624, 438}},
        {"pointer near the top left: stops at the edges", work, 400, 300, {10, 5}, {0, 0}},
        {"larger than the work area: left and top on its edges", work, 1200, 900, {512, 369}, {0, 0}},
        {"larger, pointer at the far corner: left and top still win", work, 1200, 900, {1020, 730}, {0, 0}},
        {"exactly as large", work, 1024, 738, {900, 600}, {0, 0}},
        {"work area not at the origin", {100, 50, 900, 650}, 300, 200, {880, 60}, {600, 50}},
    };
    // Worked: 1000 - 200 = 800 would end at 1200, past 1024, so left becomes 1024 - 400 = 624;
    // likewise top becomes 738 - 300 = 438.
    for (const auto& c : cases)
        EXPECT_EQ(CenteredWindowOrigin(c.work, c.width, c.height, c.centre), c.origin) << c.what;
}

}  // namespace
