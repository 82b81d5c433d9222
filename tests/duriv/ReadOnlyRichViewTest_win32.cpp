/*
 * Compares a read-only rich edit control without and with the ReadOnlyRichView handler attached.
 * Without the handler, the control takes the focus with a caret and shows the text cursor over its
 * text. With it, focusing leaves no caret, the arrow shows, and other messages such as text reads
 * still reach the control. RICHED20.DLL is loaded once per suite from the system directory so the
 * RichEdit20A class exists.
 */
#include "duriv/ReadOnlyRichView.h"

#include "duriv/DllLoader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ReadOnlyRichViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { richEdit.load(true, "RICHED20.DLL", false); }

    void SetUp() override
    {
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        // The parent is brought to the foreground so that SetFocus in this thread can give the
        // control a caret.
        SetForegroundWindow(parent);
        control = CreateWindowExA(0, "RichEdit20A", "Licence text", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY,
                                  0, 0, 300, 200, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override { DestroyWindow(parent); }

    // Returns the window owning the caret in this thread, or null when no window has one.
    HWND caretWindow()
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetCurrentThreadId(), &info);
        return info.hwndCaret;
    }

    // The cursor the view shows with the pointer over its text.
    HCURSOR cursorOverText()
    {
        POINT p = {20, 8};
        ClientToScreen(control, &p);
        SetCursorPos(p.x, p.y);
        // Clearing the cursor first means the cursor read back is the one set while handling
        // WM_SETCURSOR, not one left from before.
        SetCursor(nullptr);
        SendMessageA(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    }

    static DllLoader richEdit;
    HWND parent = nullptr;
    HWND control = nullptr;
};

DllLoader ReadOnlyRichViewTest::richEdit;

}  // namespace

TEST_F(ReadOnlyRichViewTest, ThePlainControlTakesTheFocusWithACaretAndTheIBeam)
{
    // What the view changes: without it the control shows a caret and the
    // text cursor.
    SetFocus(control);
    EXPECT_EQ(caretWindow(), control);
    EXPECT_EQ(cursorOverText(), LoadCursorA(nullptr, MAKEINTRESOURCEA(32513 /* IDC_IBEAM */)));
}

TEST_F(ReadOnlyRichViewTest, RefusesTheFocusAndShowsTheArrow)
{
    // The handler is attached before the focus is given, so the refusal covers the first SetFocus.
    ASSERT_TRUE(AttachWindowHandler(control, std::make_shared<ReadOnlyRichView>()));
    SetFocus(control);
    EXPECT_EQ(caretWindow(), nullptr);
    EXPECT_EQ(cursorOverText(), LoadCursorA(nullptr, MAKEINTRESOURCEA(32512 /* IDC_ARROW */)));
    // Everything else still reaches the control.
    char text[64] = {};
    GetWindowTextA(control, text, sizeof text);
    EXPECT_STREQ(text, "Licence text");
}
