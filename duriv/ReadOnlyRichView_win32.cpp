#include "duriv/ReadOnlyRichView.h"

namespace {

HCURSOR Arrow()
{
    static HCURSOR cursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512 /* IDC_ARROW */));
    return cursor;
}

HCURSOR Hand()
{
    static HCURSOR cursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649 /* IDC_HAND */));
    return cursor;
}

}  // namespace

LRESULT ReadOnlyRichView::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFOCUS)
        return 0;  // no focus, no caret
    LRESULT result = passOn(window, message, wParam, lParam);
    if (message == WM_SETCURSOR) {
        // The control's own choice stands over a link; elsewhere the I-beam
        // would suggest the text can be edited.
        HCURSOR shown = GetCursor();
        if (shown != Arrow() && shown != Hand())
            SetCursor(Arrow());
    }
    return result;
}
