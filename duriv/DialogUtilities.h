// The window library's helpers bound to real windows: dialog units of a
// given dialog, centring, rich-text loading and the licence view's colour.
#pragma once

#include "duriv/CenterWindow.h"
#include "duriv/DluToPixels.h"

#include <windows.h>

#include <string>

// The dialog's own base units (MapDialogRect).
DluToPixels DialogUnitsOf(HWND dialog);

// Centred on the work area or on the mouse pointer, kept inside the work
// area; left where it is when a rectangle or the pointer cannot be read.
void CenterWindow(HWND window, CenterOn mode);

// format: 0 detect ("{\rtf" at the start means rich text), 1 plain, 2 rich.
// A text that starts with "{\r " is taken as "{\rtf ". Scrolled to the top.
enum RichTextFormat { DetectFormat = 0, PlainText = 1, RichText = 2 };
void StreamTextIntoRichEdit(HWND control, const std::string& text, int format);

// The window colour tinted towards the button face and desaturated, then the
// nearest colour the window's device context can show.
COLORREF ComputeSoftBackground(HWND window);
