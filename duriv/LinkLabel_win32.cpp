/*
 * Turns a static control into a link through the WindowHandler hooks. attach adds a tooltip, and
 * handleMessage takes over mouse, keyboard, focus and paint messages, handing the rest on through
 * passOn. draw records m_hotRect, and the mouse code tests the pointer against it, so hovering
 * depends on an earlier paint. A press over the text captures the mouse, and only a release still
 * over the text calls activate. m_tooltipSuppressed keeps the tooltip hidden after a click until
 * the pointer leaves the text.
 */
#include "duriv/LinkLabel.h"

#include "duriv/CommonControls.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

namespace {

HCURSOR SystemCursor(int id)
{
    return LoadCursorA(nullptr, MAKEINTRESOURCEA(id));
}

}  // namespace

LinkLabel::LinkLabel()
    : m_hand(SystemCursor(32649 /* IDC_HAND */)), m_arrow(SystemCursor(32512 /* IDC_ARROW */))
{
    // Systems before Windows 2000 have no hand; a null cursor would hide the pointer.
    if (!m_hand)
        m_hand = m_arrow;
}

// Delegates first so the cursors are loaded before the target is set.
LinkLabel::LinkLabel(const std::string& target, bool alsoTooltip) : LinkLabel()
{
    m_target = target;
    if (alsoTooltip)
        m_tooltipText = target;
}

LinkLabel::~LinkLabel()
{
    // The tooltip belongs to the dialog that holds the control and would
    // otherwise outlive a label destroyed on its own.
    if (m_tooltip && IsWindow(m_tooltip))
        DestroyWindow(m_tooltip);
}

void LinkLabel::attach(HWND window)
{
    // Without SS_NOTIFY a static control is transparent to hit testing, and its mouse messages
    // would go to the parent.
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) | SS_NOTIFY);

    // Without the tooltip class the label works all the same, only without
    // a tooltip: the window below is then not created.
    InitCommonControlClasses(ICC_BAR_CLASSES, true);
    // Owned by the label, so it follows the label's window. TTS_NOPREFIX shows an ampersand in a
    // target as it is.
    m_tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)), nullptr);
    if (!m_tooltip)
        return;
    SetWindowPos(m_tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TOOLINFOA tool = {};
    // The first-version structure size, which older library versions also accept.
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    tool.hwnd = window;
    // The tool is a rectangle of the label identified by 0; WM_SIZE finds it again through the
    // same hwnd and uId.
    tool.uId = 0;
    GetClientRect(window, &tool.rect);
    tool.lpszText = const_cast<char*>(m_tooltipText.c_str());
    // Only a tool that was added has its rectangle updated on resize.
    m_tooltipCreated = SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

void LinkLabel::showTooltip(bool active)
{
    if (m_tooltip)
        SendMessageA(m_tooltip, TTM_ACTIVATE, active, 0);
}

void LinkLabel::suppressTooltip()
{
    m_tooltipSuppressed = true;
    showTooltip(false);
}

void LinkLabel::trackPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Signed coordinates: while the mouse is captured, a pointer left of or above the control
    // gives negative values.
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Before the first paint m_hotRect is empty, so nothing counts as hovering.
    bool inside = PtInRect(&m_hotRect, point) != 0;
    if (inside != m_hovering) {
        m_hovering = inside;
        // No erase, since draw fills the background itself.
        InvalidateRect(window, nullptr, FALSE);
    }
    // Leaving the text while still over the control ends the suppression and hides the tooltip.
    if (!m_hovering) {
        m_tooltipSuppressed = false;
        showTooltip(false);
        return;
    }
    // Requests WM_MOUSELEAVE again each time the pointer is over the text, because the request
    // ends with each leave message.
    TRACKMOUSEEVENT leave = {sizeof leave, TME_LEAVE, window, 0};
    TrackMouseEvent(&leave);
    if (m_tooltipSuppressed || !m_tooltip)
        return;
    showTooltip(true);
    // The tooltip learns of the pointer only through relayed messages; pt is in screen coordinates
    // and the time is the current message's.
    MSG relayed = {window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
    GetCursorPos(&relayed.pt);
    SendMessageA(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT LinkLabel::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        trackPointer(window, message, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        suppressTooltip();
        // A click with no move before it, such as on a window that appeared under the pointer, is
        // tested here first.
        if (!m_hovering)
            trackPointer(window, message, wParam, lParam);
        if (m_hovering) {
            m_pressed = true;
            // Capture makes sure the release arrives even when the pointer has moved off the
            // control.
            SetCapture(window);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_pressed) {
            // Where the button came up decides, even without a move before it.
            trackPointer(window, message, wParam, lParam);
            suppressTooltip();
            m_pressed = false;
            ReleaseCapture();
            // Pressing, dragging off the text and releasing there does not activate.
            if (m_hovering)
                activate(window);
        } else {
            suppressTooltip();
        }
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        suppressTooltip();
        break;
    case WM_MOUSELEAVE:
        showTooltip(false);
        m_tooltipSuppressed = false;
        m_hovering = false;
        // Repainted with erase so the normal colour replaces the hover colour.
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_KEYDOWN:
        showTooltip(false);
        // Other keys are swallowed as well, since this case returns without passOn.
        if (wParam == VK_SPACE)
            activate(window);
        return 0;
    case WM_KEYUP:
        showTooltip(false);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus frame is drawn only while focused, so each change repaints.
        m_focused = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_SIZE:
        // The tool covers the whole control, also after the layout resized it.
        if (m_tooltipCreated) {
            TOOLINFOA tool = {};
            tool.cbSize = TTTOOLINFOA_V1_SIZE;
            tool.hwnd = window;
            tool.uId = 0;
            GetClientRect(window, &tool.rect);
            SendMessageA(m_tooltip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc)
            draw(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    // Returning 1 stops the default handling from setting the cursor back.
    case WM_SETCURSOR:
        SetCursor(m_hovering ? m_hand : m_arrow);
        return 1;
    default:
        break;
    }
    return passOn(window, message, wParam, lParam);
}

void LinkLabel::draw(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    HWND parent = GetParent(window);
    // The parent picks the background brush as it would for a plain static control; without one
    // the background is left as it is.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    if (brush)
        FillRect(dc, &client, brush);

    bool enabled = IsWindowEnabled(window) != 0;
    auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    if (!font && parent)
        font = reinterpret_cast<HFONT>(SendMessageA(parent, WM_GETFONT, 0, 0));
    if (!font)
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA description = {};
    GetObjectA(font, sizeof description, &description);
    // Underlined only while enabled; a disabled label is drawn embossed and without the line.
    description.lfUnderline = enabled;
    HFONT linkFont = CreateFontIndirectA(&description);
    // If the underlined copy cannot be created, the plain font is used.
    HGDIOBJ oldFont = SelectObject(dc, linkFont ? linkFont : font);

    // One extra character for the terminator; the length actually copied then trims the string.
    std::string text(GetWindowTextLengthA(window) + 1, '\0');
    text.resize(GetWindowTextA(window, &text[0], static_cast<int>(text.size())));

    LONG style = GetWindowLongA(window, GWL_STYLE);
    LONG type = style & SS_TYPEMASK;
    UINT format = DT_LEFT;
    if (type == SS_SIMPLE)
        format = DT_NOCLIP;
    else if (type == SS_CENTER)
        format = DT_CENTER;
    else if (type == SS_RIGHT)
        format = DT_RIGHT;
    if (style & SS_CENTERIMAGE)
        format |= DT_VCENTER | DT_SINGLELINE;
    else if (type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
        format |= DT_WORDBREAK;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;

    RECT measured = client;
    // Measured left-aligned, so measured starts at client.left and only its width and height
    // matter.
    DrawTextA(dc, text.c_str(), -1, &measured, (format & ~(DT_CENTER | DT_RIGHT | DT_VCENTER)) | DT_CALCRECT);
    int textWidth = measured.right - measured.left;
    int textHeight = measured.bottom - measured.top;

    RECT drawn = client;
    // Example: left-aligned, client 0 to 100, text 60 wide: drawn.left becomes 1, and the hot rect
    // below runs from 0 to 61.
    if (textWidth < client.right - client.left) {
        if (format & DT_RIGHT)
            drawn.right -= 1;
        else if (!(format & DT_CENTER))
            drawn.left += 1;
    }

    SetBkMode(dc, TRANSPARENT);
    if (!enabled) {
        // Embossed look: highlight one pixel down and right, then shadow in place by the DrawTextA
        // below.
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        OffsetRect(&drawn, 1, 1);
        DrawTextA(dc, text.c_str(), -1, &drawn, format);
        OffsetRect(&drawn, -1, -1);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    } else {
        SetTextColor(dc, m_hovering ? m_hoverColour : m_visited ? m_visitedColour : m_normalColour);
    }
    DrawTextA(dc, text.c_str(), -1, &drawn, format);

    RECT hot = measured;
    if (style & SS_CENTERIMAGE) {
        // Drawn centred on the height of the control.
        hot.top = client.top + (client.bottom - client.top - textHeight) / 2;
        hot.bottom = hot.top + textHeight;
    }
    if (format & DT_RIGHT) {
        // Example: client 0 to 100, text 60 wide: drawn.right is 99, so hot runs from 38 to 100;
        // centred, it runs from 19 to 81.
        hot.left = drawn.right - textWidth - 1;
        hot.right = client.right;
    } else if (format & DT_CENTER) {
        hot.left = (client.right - textWidth) / 2 - 1;
        hot.right = hot.left + textWidth + 2;
    } else {
        hot.left = client.left;
        hot.right = measured.left + textWidth + 1;
    }
    // Clipped to the client, so only the visible part of wider text reacts to the pointer, and an
    // empty intersection leaves nothing to hover.
    IntersectRect(&m_hotRect, &hot, &client);

    if (m_focused && enabled) {
        // A dotted frame, every other pixel.
        COLORREF colour = GetSysColor(COLOR_WINDOWTEXT);
        for (int x = m_hotRect.left; x < m_hotRect.right; x += 2) {
            SetPixel(dc, x, m_hotRect.top, colour);
            SetPixel(dc, x, m_hotRect.bottom - 1, colour);
        }
        for (int y = m_hotRect.top; y < m_hotRect.bottom; y += 2) {
            SetPixel(dc, m_hotRect.left, y, colour);
            SetPixel(dc, m_hotRect.right - 1, y, colour);
        }
    }

    // The old font goes back first, since a font still selected into the device context must not
    // be deleted.
    SelectObject(dc, oldFont);
    if (linkFont)
        DeleteObject(linkFont);
}

void LinkLabel::activate(HWND window)
{
    // The parent gets the control's identifier with notification 0 and lParam 0, not the control's
    // handle.
    if (m_target.empty())
        SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), 0), 0);
    else
        ShellExecuteA(window, "open", m_target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Repaints only on the first activation, which switches to the visited colour.
    if (!m_visited) {
        m_visited = true;
        InvalidateRect(window, nullptr, TRUE);
    }
}
