// A read-only rich-text control that never shows a caret: it refuses the
// focus and keeps the arrow (or hand, over a link) instead of the I-beam.
#pragma once

#include "duriv/WindowHandler.h"

class ReadOnlyRichView : public WindowHandler {
public:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};
