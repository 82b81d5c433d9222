/*
 * Connects AnchorTable to real windows. Each layout gives the table one callback that reads a
 * child's rectangle in the parent's client coordinates and one that moves the child and optionally
 * invalidates it. Children are found by control identifier through GetDlgItem or by handle, and
 * any that no longer exists is skipped.
 */
#include "duriv/AnchorLayout.h"

namespace {

HWND ChildOf(HWND parent, bool byControlId, std::uintptr_t key)
{
    // Control identifiers were widened to the key through intptr_t, so they are narrowed back the
    // same way.
    HWND child = byControlId ? GetDlgItem(parent, static_cast<int>(static_cast<std::intptr_t>(key)))
                             : reinterpret_cast<HWND>(key);
    return child && IsWindow(child) ? child : nullptr;
}

}  // namespace

void AnchorLayout::add(int controlId, const AnchorRect& distances, bool invalidate, bool erase)
{
    m_table.add(controlId, distances, invalidate, erase);
}

AnchorRect& AnchorLayout::entry(int controlId)
{
    return m_table.entry(controlId);
}

AnchorRect& AnchorLayout::entry(HWND child)
{
    return m_table.entryForChild(reinterpret_cast<AnchorTable::ChildKey>(child));
}

void AnchorLayout::apply(HWND parent)
{
    RECT client;
    if (GetClientRect(parent, &client))
        layout(parent, client.right - client.left, client.bottom - client.top);
}

LRESULT AnchorLayout::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The parent handles the message before its children move, and its result is returned
    // unchanged.
    LRESULT result = passOn(window, message, wParam, lParam);
    // A minimised window reports a client area of nothing; laying out for it
    // would crush every anchored child.
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED)
        layout(window, LOWORD(lParam), HIWORD(lParam));
    return result;
}

void AnchorLayout::layout(HWND parent, int width, int height)
{
    auto rectOf = [parent](bool byControlId, std::uintptr_t key) -> std::optional<PixelRect> {
        HWND child = ChildOf(parent, byControlId, key);
        RECT r;
        if (!child || !GetWindowRect(child, &r))
            return std::nullopt;
        // GetWindowRect gives screen coordinates; mapping both corners from the desktop converts
        // them to the parent's client area.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return PixelRect{r.left, r.top, r.right, r.bottom};
    };
    auto place = [parent](const AnchorTable::Placement& p) {
        HWND child = ChildOf(parent, p.byControlId, p.key);
        if (!child)
            return;
        // The TRUE asks MoveWindow to repaint. An entry's repaint of 0 or 1 additionally
        // invalidates the child, erasing the background only for 1.
        MoveWindow(child, p.rect.left, p.rect.top, p.rect.width(), p.rect.height(), TRUE);
        if (p.repaint >= 0)
            InvalidateRect(child, nullptr, p.repaint == 1);
    };
    m_table.layout(width, height, rectOf, place);
}
