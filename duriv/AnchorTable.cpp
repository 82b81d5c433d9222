/*
 * Computes anchored positions without touching any window. Entries live in two ordered maps, one
 * keyed by child handle and one by control identifier, and layout walks both. For each entry it
 * asks rectOf for the child's current rectangle and hands the new one to place. A pinned edge
 * keeps its distance from the matching client edge; with the opposite edge free the child keeps
 * its size, and with both pinned it stretches.
 */
#include "duriv/AnchorTable.h"

bool IsAnchorIgnored(const AnchorRect& a)
{
    return a.left < 0 && a.top < 0 && a.right < 0 && a.bottom < 0;
}

PixelRect AnchoredRect(const AnchorRect& a, const PixelRect& now, int width, int height)
{
    PixelRect r = now;
    if (a.left >= 0) {
        r.left = a.left;
        if (a.right < 0)
            r.right = now.right + a.left - now.left;
    }
    if (a.top >= 0) {
        r.top = a.top;
        if (a.bottom < 0)
            r.bottom = now.bottom + a.top - now.top;
    }
    // With width 400, a child at left 10, right 110 and only right anchored at 15, right becomes
    // 385 and left becomes 400 + 10 - 15 - 110 = 285, keeping the width of 100. Anchoring left at
    // 10 as well stretches it to 10..385.
    if (a.right >= 0) {
        r.right = width - a.right;
        if (a.left < 0)
            r.left = width + now.left - a.right - now.right;
    }
    if (a.bottom >= 0) {
        r.bottom = height - a.bottom;
        if (a.top < 0)
            r.top = height + now.top - a.bottom - now.bottom;
    }
    return r;
}

void AnchorTable::add(int controlId, const AnchorRect& distances, bool invalidate, bool erase)
{
    AnchorRect& e = entry(controlId);
    e.left = distances.left;
    e.top = distances.top;
    e.right = distances.right;
    e.bottom = distances.bottom;
    e.repaint = !invalidate ? -1 : (erase ? 1 : 0);
}

AnchorRect& AnchorTable::entry(int controlId)
{
    // operator[] creates a missing entry with every value -1, which layout skips as ignored until
    // a distance is set.
    return m_byId[controlId];
}

AnchorRect& AnchorTable::entryForChild(ChildKey child)
{
    return m_byChild[child];
}

void AnchorTable::layout(int width, int height,
                         const std::function<std::optional<PixelRect>(bool, std::uintptr_t)>& rectOf,
                         const std::function<void(const Placement&)>& place) const
{
    auto one = [&](bool byId, std::uintptr_t key, const AnchorRect& a) {
        if (IsAnchorIgnored(a))
            return;
        std::optional<PixelRect> now = rectOf(byId, key);
        if (!now)
            return;
        place(Placement{byId, key, AnchoredRect(a, *now, width, height), a.repaint});
    };
    // A child listed both by handle and by identifier is placed twice. The identifier entry runs
    // last, so its placement is the final one.
    for (const auto& [child, a] : m_byChild)
        one(false, child, a);
    for (const auto& [id, a] : m_byId)
        one(true, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(id)), a);
}
