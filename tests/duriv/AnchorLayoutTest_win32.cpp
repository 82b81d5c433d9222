/*
 * Exercises AnchorLayout on real windows. SetUp creates a resizable STATIC parent with a 300 x 200
 * client area and attaches the layout with AttachWindowHandler, and each test adds STATIC children
 * registered by control identifier or by handle. Layout then runs on a real resize, on a WM_SIZE
 * sent directly or on apply. ChildRect reads each child back in client coordinates to compare it
 * with the expected rectangle.
 */
#include "duriv/AnchorLayout.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

RECT ChildRect(HWND parent, HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect gives screen coordinates; MapWindowPoints with a null source maps both
    // corners, the RECT seen as two POINTs, into the parent's client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

AnchorRect Distances(int left, int top, int right, int bottom)
{
    // Each field is a distance from that client edge, and -1 leaves the edge unanchored; other
    // fields keep their defaults.
    AnchorRect a;
    a.left = left;
    a.top = top;
    a.right = right;
    a.bottom = bottom;
    return a;
}

// A resizable top-level window with children placed in a 300 x 200 client
// area, the layout attached to it.
class AnchorLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // WS_OVERLAPPEDWINDOW adds a caption and a sizing border, so the window and client sizes
        // differ; resizeClient makes up for the frame.
        parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        resizeClient(300, 200);
        layout = std::make_shared<AnchorLayout>();
        ASSERT_TRUE(AttachWindowHandler(parent, layout));
    }
    void TearDown() override { DestroyWindow(parent); }

    HWND child(int id, RECT r)
    {
        return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleA(nullptr), nullptr);
    }

    void resizeClient(int width, int height)
    {
        RECT r = {0, 0, width, height};
        // AdjustWindowRectEx grows the wanted client rectangle by the frame of the current styles,
        // with FALSE for no menu. The asserts stop the test if the system did not give exactly
        // that client size.
        AdjustWindowRectEx(&r, GetWindowLongA(parent, GWL_STYLE), FALSE, GetWindowLongA(parent, GWL_EXSTYLE));
        SetWindowPos(parent, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        GetClientRect(parent, &client);
        ASSERT_EQ(client.right, width);
        ASSERT_EQ(client.bottom, height);
    }

    HWND parent = nullptr;
    std::shared_ptr<AnchorLayout> layout;
};

}  // namespace

TEST_F(AnchorLayoutTest, ChildrenFollowTheAnchoredEdgesOnResize)
{
    // Worked first case: right anchored at 40 in a 500-wide client puts the right edge at 460, and
    // the kept width of 60 puts left at 400.
    struct Case {
        const char* what;
        RECT start;
        AnchorRect anchors;
        RECT expected;  // in a client area of 500 x 350
    } cases[] = {
        {"right only: keeps its width, follows the right edge", {200, 20, 260, 40}, Distances(-1, -1, 40, -1),
         {400, 20, 460, 40}},
        {"bottom only: keeps its height, follows the bottom", {10, 150, 80, 180}, Distances(-1, -1, -1, 20),
         {10, 300, 80, 330}},
        {"left and right: stretches", {10, 50, 290, 70}, Distances(10, -1, 10, -1), {10, 50, 490, 70}},
        {"all four: stretches both ways", {10, 80, 290, 140}, Distances(10, 80, 10, 60), {10, 80, 490, 290}},
        {"left and top: moved to the distances, size kept", {30, 30, 70, 50}, Distances(5, 6, -1, -1),
         {5, 6, 45, 26}},
        {"nothing anchored: left alone", {100, 100, 120, 120}, Distances(-1, -1, -1, -1), {100, 100, 120, 120}},
    };
    std::vector<HWND> children;
    int id = 100;
    for (const Case& c : cases) {
        children.push_back(child(id, c.start));
        layout->add(id, c.anchors, false, false);
        ++id;
    }
    // An entry whose control does not exist is skipped; the rest still move.
    layout->add(99, Distances(1, 1, 1, 1), true, true);

    resizeClient(500, 350);
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_TRUE(SameRect(ChildRect(parent, children[i]), cases[i].expected))
            << cases[i].what << ": " << Text(ChildRect(parent, children[i]));
}

TEST_F(AnchorLayoutTest, ChildHandleEntriesAndApplyUseTheCurrentClientSize)
{
    // Identifier 0 gives no control to look up, so both children are entered by handle.
    HWND byHandle = child(0, {10, 10, 50, 30});  // no identifier to look it up by
    HWND gone = child(0, {10, 40, 50, 60});
    // Only right and bottom are anchored, at 0, so the 40 x 20 child moves to the client's
    // bottom-right corner, (260,180)-(300,200).
    layout->entry(byHandle).right = 0;
    layout->entry(byHandle).bottom = 0;
    layout->entry(gone).left = 3;
    // gone is destroyed after its entry was made, so apply meets a stale handle and must still
    // place byHandle.
    DestroyWindow(gone);

    layout->apply(parent);  // 300 x 200 now
    EXPECT_TRUE(SameRect(ChildRect(parent, byHandle), {260, 180, 300, 200})) << Text(ChildRect(parent, byHandle));
}

TEST_F(AnchorLayoutTest, MinimisationIsIgnored)
{
    HWND c = child(7, {200, 20, 260, 40});
    layout->add(7, Distances(-1, -1, 40, -1), true, false);

    // The message carries 0 x 0; laying out for it would move the child, so the child must stay
    // where it was.
    SendMessageA(parent, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_TRUE(SameRect(ChildRect(parent, c), {200, 20, 260, 40})) << Text(ChildRect(parent, c));

    // The same message for a restored window lays out for the size it carries.
    SendMessageA(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(150, 90));
    // A right distance of 40 in a width of 150 gives right 110, and the kept width of 60 gives
    // left 50.
    EXPECT_TRUE(SameRect(ChildRect(parent, c), {50, 20, 110, 40})) << Text(ChildRect(parent, c));
}
