// Keeps a dialog's controls at fixed distances from the edges of its client
// area while it is resized (the distances and the arithmetic are the
// AnchorTable's). Attached to the parent window; lays out on every size
// change other than minimisation.
#pragma once

#include "duriv/AnchorTable.h"
#include "duriv/WindowHandler.h"

class AnchorLayout : public WindowHandler {
public:
    // Distances in pixels; only the four distances are taken. repaint
    // becomes -1 without invalidate, else 1 with erase and 0 without.
    void add(int controlId, const AnchorRect& distances, bool invalidate, bool erase);
    AnchorRect& entry(int controlId);
    AnchorRect& entry(HWND child);

    // Lays out for the parent's current client size.
    void apply(HWND parent);

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void layout(HWND parent, int width, int height);

    AnchorTable m_table;
};
