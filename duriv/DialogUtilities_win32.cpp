/*
 * Binds the geometry helpers to live windows. Base units come from the dialog or, failing that,
 * the system font. Centring reads the work area, the window and perhaps the pointer before moving
 * the window. Text reaches a rich edit control through a callback that copies from a string, and
 * the soft colour is mixed and then matched to the window's device.
 */
#include "duriv/DialogUtilities.h"

#include "duriv/SoftBackground.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>

DluToPixels DialogUnitsOf(HWND dialog)
{
    // Four by eight dialog units map to exactly the base units DluToPixels expects, so right and
    // bottom become its two arguments.
    RECT base = {0, 0, 4, 8};
    if (MapDialogRect(dialog, &base))
        return DluToPixels(base.right, base.bottom);
    // Not a dialog: the system font's units are the best guess there is.
    LONG units = GetDialogBaseUnits();
    return DluToPixels(LOWORD(units), HIWORD(units));
}

void CenterWindow(HWND window, CenterOn mode)
{
    RECT work;
    RECT bounds;
    // Both rectangles are needed; if either cannot be read, the window stays where it is.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(window, &bounds))
        return;
    PixelRect area{work.left, work.top, work.right, work.bottom};
    PixelPoint centre;
    if (mode == CenterOn::MousePointer) {
        POINT pointer;
        if (!GetCursorPos(&pointer))
            return;
        centre = PixelPoint{pointer.x, pointer.y};
    } else {
        centre = WorkAreaCentre(area);
    }
    PixelPoint origin =
        CenteredWindowOrigin(area, bounds.right - bounds.left, bounds.bottom - bounds.top, centre);
    SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

struct StreamSource {
    const std::string* bytes;
    size_t next;
};

DWORD CALLBACK GiveBytes(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given)
{
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    // Copies at most what the control asks for. Once every byte has been given, a count of zero
    // tells the control the stream has ended.
    size_t count = std::min(static_cast<size_t>(wanted), source->bytes->size() - source->next);
    std::memcpy(buffer, source->bytes->data() + source->next, count);
    source->next += count;
    *given = static_cast<LONG>(count);
    // Zero reports no error, so the control keeps asking.
    return 0;
}

}  // namespace

void StreamTextIntoRichEdit(HWND control, const std::string& text, int format)
{
    // The texts are ANSI already; the control is streamed ANSI bytes.
    std::string bytes = text;
    // Rich text saved by hand often starts "{\r " for "{\rtf ", which the
    // control would otherwise show as plain text.
    if ((format == DetectFormat || (format & SF_RTF)) && bytes.compare(0, 4, "{\\r ") == 0)
        bytes.replace(0, 4, "{\\rtf ");
    WPARAM streamFormat = static_cast<WPARAM>(format);
    if (format == DetectFormat)
        streamFormat = bytes.compare(0, 5, "{\\rtf") == 0 ? SF_RTF : SF_TEXT;

    // The callback reads from the local copy, which stays alive until SendMessageA returns.
    StreamSource source{&bytes, 0};
    EDITSTREAM stream = {};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = GiveBytes;
    SendMessageA(control, EM_STREAMIN, streamFormat, reinterpret_cast<LPARAM>(&stream));

    LRESULT firstVisible = SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageA(control, EM_LINESCROLL, 0, -firstVisible);
}

COLORREF ComputeSoftBackground(HWND window)
{
    COLORREF mix = MixSoftBackground(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNFACE));
    HDC dc = GetWindowDC(window);
    if (!dc)
        return mix;
    // On failure this is CLR_INVALID, and the unmatched mix is returned instead.
    COLORREF nearest = GetNearestColor(dc, mix);
    ReleaseDC(window, dc);
    return nearest == CLR_INVALID ? mix : nearest;
}
