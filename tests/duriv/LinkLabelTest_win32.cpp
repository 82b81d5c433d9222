/*
 * Drives a LinkLabel handler attached to a STATIC control inside a parent window registered by the
 * test. Each mouse step moves the real cursor and also sends the message straight to the label.
 * The tests then check the WM_COMMAND messages the parent records, the handler's visited and
 * hovering state, the hot rectangle, the cursor, the tooltip, and cleanup when the label is
 * destroyed. ParentProcedure appends to g_commands, which SetUp and the tests clear before they
 * count.
 */
#include "duriv/LinkLabel.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The label's control id, passed as its HMENU and expected in the low word of each command's
// wParam.
const int kLabelId = 42;

struct Command {
    WPARAM wParam;
    LPARAM lParam;
};
// Global because the parent's window procedure has nowhere else to write; it grows until cleared.
std::vector<Command> g_commands;

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.push_back({wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the class on the first call only, through the lambda initialising the function-local
// static; a failed registration is not checked here and shows up as a null parent in SetUp.
const char* ParentClass()
{
    static const char* name = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ParentProcedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        // A system colour index plus one is the conventional way to give a class a system-colour
        // background brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "LinkLabelTestParent";
        RegisterClassA(&wc);
        return "LinkLabelTestParent";
    }();
    return name;
}

// Dispatches every pending message of the thread, then sleeps 10 ms, and repeats until the time
// has passed; it runs at least once even for zero, and unsigned subtraction keeps the elapsed time
// right across a tick-count wrap.
void Pump(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

// With a null instance, LoadCursorA returns the shared system cursor, so the handle compares equal
// to the one GetCursor reports after the handler sets it.
HCURSOR SystemCursor(int id)
{
    return LoadCursorA(nullptr, MAKEINTRESOURCEA(id));
}

// A visible parent at a known place with one link label, 200 x 20 pixels,
// painted once so that it knows where its text is.
class LinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_commands.clear();
        parent = CreateWindowExA(0, ParentClass(), "Links", WS_POPUP | WS_VISIBLE, 100, 100, 300, 120, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        // A test that fails while the label holds the capture would otherwise leave the capture
        // for the next test; destroying the parent also destroys the label.
        if (GetCapture())
            ReleaseCapture();
        DestroyWindow(parent);
    }

    void createLabel(std::shared_ptr<LinkLabel> handler, DWORD alignment = SS_RIGHT, const char* text = "Visit us")
    {
        // The fixture holds its own reference to the handler, so the handler stays reachable after
        // attachment.
        link = std::move(handler);
        label = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | alignment, 10, 10, 200, 20, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabelId)), GetModuleHandleA(nullptr),
                                nullptr);
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(AttachWindowHandler(label, link));
        // RDW_UPDATENOW paints the label before returning, so hotRect can be read on the next
        // line.
        RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        hot = link->hotRect();
        // Stops the test if the text was never laid out, since onText depends on this rectangle.
        ASSERT_LT(hot.left, hot.right) << "not painted";
    }

    // beside lies in the control left of right-aligned text only for the default SS_RIGHT; outside
    // has a negative x and a y below the 20-pixel label.
    POINT onText() const { return {(hot.left + hot.right) / 2, (hot.top + hot.bottom) / 2}; }
    POINT beside() const { return {2, 10}; }        // in the control, left of right-aligned text
    POINT outside() const { return {-30, 60}; }     // off the control altogether

    // The pointer really goes there, and the label gets the message for it.
    void mouse(UINT message, POINT at, WPARAM keys = 0)
    {
        POINT screen = at;
        ClientToScreen(label, &screen);
        SetCursorPos(screen.x, screen.y);
        // MAKELPARAM keeps 16 bits of each coordinate, so x = -30 travels as 0xFFE2 in the low
        // word.
        SendMessageA(label, message, keys, MAKELPARAM(at.x, at.y));
    }

    // Counts commands whose wParam is the label id with notification code 0 and whose lParam is 0.
    // If any other command arrived, it returns -1, so a stray message fails the comparison even
    // when zero is expected; for example, one matching and one stray command give -1.
    int linkCommands() const
    {
        int count = 0;
        for (const Command& c : g_commands)
            if (c.wParam == MAKEWPARAM(kLabelId, 0) && c.lParam == 0)
                ++count;
        return static_cast<int>(g_commands.size()) == count ? count : -1;
    }

    HWND parent = nullptr;
    HWND label = nullptr;
    std::shared_ptr<LinkLabel> link;
    RECT hot = {};
};

}  // namespace

TEST_F(LinkLabelTest, ActivatesOnlyWhenPressedAndReleasedOnTheText)
{
    enum Where { OnText, Beside, Outside };
    struct Step {
        UINT message;
        Where where;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int activations;
    } cases[] = {
        {"pressed and released on the text",
         {{WM_MOUSEMOVE, OnText}, {WM_LBUTTONDOWN, OnText}, {WM_LBUTTONUP, OnText}}, 1},
        {"pressed on the text, released outside",
         {{WM_MOUSEMOVE, OnText}, {WM_LBUTTONDOWN, OnText}, {WM_MOUSEMOVE, Outside}, {WM_LBUTTONUP, Outside}}, 0},
        {"pressed on the text, released beside it",
         {{WM_MOUSEMOVE, OnText}, {WM_LBUTTONDOWN, OnText}, {WM_MOUSEMOVE, Beside}, {WM_LBUTTONUP, Beside}}, 0},
        {"released outside without a move before it",
         {{WM_MOUSEMOVE, OnText}, {WM_LBUTTONDOWN, OnText}, {WM_LBUTTONUP, Outside}}, 0},
        {"pressed beside the text, released on it",
         {{WM_MOUSEMOVE, Beside}, {WM_LBUTTONDOWN, Beside}, {WM_MOUSEMOVE, OnText}, {WM_LBUTTONUP, OnText}}, 0},
        {"pressed on the text, out and back, released on it",
         {{WM_MOUSEMOVE, OnText},
          {WM_LBUTTONDOWN, OnText},
          {WM_MOUSEMOVE, Outside},
          {WM_MOUSEMOVE, OnText},
          {WM_LBUTTONUP, OnText}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new label and handler per case, so visited starts false; g_commands is cleared after
        // creation so nothing sent while attaching or painting counts.
        createLabel(std::make_shared<LinkLabel>());
        g_commands.clear();
        for (const Step& s : c.steps) {
            POINT at = s.where == OnText ? onText() : s.where == Beside ? beside() : outside();
            // The button flag goes with the press and with moves while the label holds the
            // capture, as during a real drag; the release carries none.
            bool down = s.message == WM_LBUTTONDOWN || (s.message == WM_MOUSEMOVE && GetCapture() == label);
            mouse(s.message, at, down ? MK_LBUTTON : 0);
        }
        EXPECT_EQ(linkCommands(), c.activations);
        EXPECT_EQ(link->visited(), c.activations > 0);
        // After any release the label must have given up the capture, whether or not it activated.
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(label);
    }
}

TEST_F(LinkLabelTest, TheSpaceBarActivatesOtherKeysDoNot)
{
    createLabel(std::make_shared<LinkLabel>());
    // Letters and Return give no command; the space bar is sent down and up, and exactly one
    // command must follow.
    SendMessageA(label, WM_KEYDOWN, 'A', 0);
    SendMessageA(label, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(linkCommands(), 0);
    SendMessageA(label, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(label, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(linkCommands(), 1);
    EXPECT_TRUE(link->visited());
}

TEST_F(LinkLabelTest, ATargetIsOpenedAndNothingIsSentToTheParent)
{
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0U);
    // The process id in the directory name keeps concurrent runs apart, and CreateDirectoryA fails
    // if the directory already exists.
    std::string dir = std::string(temp) + "LinkLabelTest-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    std::string marker = dir + "\\opened.txt";
    std::string target = dir + "\\open-me.cmd";
    {
        HANDLE f = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        // When opened, the script writes "opened" into the marker file, so the marker's existence
        // shows that the target was run.
        std::string script = "@echo opened> \"" + marker + "\"\r\n";
        DWORD written = 0;
        WriteFile(f, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
        CloseHandle(f);
    }

    createLabel(std::make_shared<LinkLabel>(target, true));
    mouse(WM_MOUSEMOVE, onText());
    mouse(WM_LBUTTONDOWN, onText(), MK_LBUTTON);
    mouse(WM_LBUTTONUP, onText());

    bool opened = false;
    // Polls up to 300 times with a 50 ms pump each, which is at least 15 seconds, and stops as
    // soon as the marker appears.
    for (int i = 0; i < 300 && !opened; ++i) {
        opened = GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
        Pump(50);
    }
    EXPECT_TRUE(opened) << target;
    EXPECT_TRUE(g_commands.empty());
    EXPECT_TRUE(link->visited());

    Sleep(200);  // the script's own process lets go of the file
    DeleteFileA(marker.c_str());
    DeleteFileA(target.c_str());
    RemoveDirectoryA(dir.c_str());
}

TEST_F(LinkLabelTest, TheHotRectangleFollowsTheAlignmentAndTheHandOnlyShowsOverIt)
{
    // The width of the text as drawn: the default GUI font, underlined.
    LOGFONTA description = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    description.lfUnderline = TRUE;
    HFONT font = CreateFontIndirectA(&description);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent;
    GetTextExtentPoint32A(dc, "Visit us", 8, &extent);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    const int width = extent.cx;
    // The text plus its margins must fit in the 200-pixel label, or the besideText points could
    // land on it.
    ASSERT_LT(width + 4, 200);

    struct Case {
        const char* what;
        DWORD alignment;
        LONG left, right;
        POINT besideText;
    } cases[] = {
        {"right: flush with the right edge", SS_RIGHT, 200 - 1 - width - 1, 200, {5, 10}},
        {"left: from the left edge", SS_LEFT, 0, width + 1, {195, 10}},
        {"centre", SS_CENTER, (200 - width) / 2 - 1, (200 - width) / 2 - 1 + width + 2, {3, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        createLabel(std::make_shared<LinkLabel>(), c.alignment);
        EXPECT_EQ(hot.left, c.left);
        EXPECT_EQ(hot.right, c.right);
        EXPECT_EQ(hot.top, 0);

        mouse(WM_MOUSEMOVE, onText());
        EXPECT_TRUE(link->hovering());
        // Returning 1 means the handler set the cursor itself and stopped the default handling.
        EXPECT_EQ(SendMessageA(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  1);
        EXPECT_EQ(GetCursor(), SystemCursor(32649));

        mouse(WM_MOUSEMOVE, c.besideText);
        EXPECT_FALSE(link->hovering());
        SendMessageA(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), SystemCursor(32512));
        DestroyWindow(label);
    }
}

TEST_F(LinkLabelTest, TheTooltipStaysHiddenWhileTheButtonIsDownUntilThePointerLeavesTheText)
{
    // The tooltip delays are cut to 1 ms to show and reshow, and raised to 30 s before hiding, so
    // visibility can be checked within a short pump.
    createLabel(std::make_shared<LinkLabel>("https://example.invalid/", true));
    HWND tip = link->tooltip();
    ASSERT_NE(tip, nullptr);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 1);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 1);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    // Ten moves with 40 ms pumps give the tooltip at least 400 ms to appear at the given point
    // with the given button state.
    auto shownAfterAWhile = [&](POINT at, WPARAM keys) {
        for (int i = 0; i < 10; ++i) {
            mouse(WM_MOUSEMOVE, at, keys);
            Pump(40);
        }
        return IsWindowVisible(tip) != FALSE;
    };

    ASSERT_TRUE(shownAfterAWhile(onText(), 0)) << "the tooltip never showed over the text";

    // Pressing on the text must hide the tooltip at once and keep it hidden while the pointer
    // stays on the text.
    mouse(WM_LBUTTONDOWN, onText(), MK_LBUTTON);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_FALSE(shownAfterAWhile(onText(), MK_LBUTTON)) << "shown again while the button is down";

    // Off the text, button still down: the next visit may show it again.
    mouse(WM_MOUSEMOVE, beside(), MK_LBUTTON);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_TRUE(shownAfterAWhile(onText(), MK_LBUTTON));
    mouse(WM_MOUSEMOVE, beside(), MK_LBUTTON);
    // Releasing beside the text after the press must not activate the link.
    mouse(WM_LBUTTONUP, beside());
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(LinkLabelTest, AttachingMakesTheStaticNotifyAndTheTooltipGoesWithTheLabel)
{
    createLabel(std::make_shared<LinkLabel>("x", false));
    // Attaching must add SS_NOTIFY, since a static control without it does not send click
    // notifications.
    EXPECT_NE(GetWindowLongA(label, GWL_STYLE) & SS_NOTIFY, 0);
    HWND tip = link->tooltip();
    ASSERT_TRUE(IsWindow(tip));
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    std::weak_ptr<LinkLabel> watch = link;
    // Once the test's own reference is gone and the label is destroyed, the handler must be freed
    // and its tooltip window destroyed with it.
    link.reset();
    DestroyWindow(label);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(IsWindow(tip));
}
