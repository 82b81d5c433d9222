// The arithmetic of the anchored layout: controls kept at fixed distances
// from the edges of their parent's client area while it is resized. The
// window handler that reacts to size changes looks the children up and
// moves them; this table holds the distances and computes where each child
// goes.
#pragma once

#include "duriv/PixelGeometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

// Distances in pixels of the child's edges from the same edges of the
// parent's client area; a negative distance leaves that edge unanchored, and
// the child's size on that axis unchanged. repaint: -1 none, 0 invalidate,
// 1 invalidate and erase.
struct AnchorRect {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    int repaint = -1;
};

// An entry with no anchored edge is left where it is.
bool IsAnchorIgnored(const AnchorRect& anchor);

// Where a child now at `current` (client coordinates) goes when the client
// area is width by height.
PixelRect AnchoredRect(const AnchorRect& anchor, const PixelRect& current, int width, int height);

class AnchorTable {
public:
    // A child window's handle as a plain number.
    using ChildKey = std::uintptr_t;

    // Only the four distances are taken from `distances`.
    void add(int controlId, const AnchorRect& distances, bool invalidate, bool erase);
    // A missing entry is created with every value -1.
    AnchorRect& entry(int controlId);
    AnchorRect& entryForChild(ChildKey child);

    struct Placement {
        bool byControlId;  // else by child handle
        std::uintptr_t key;
        PixelRect rect;
        int repaint;
    };
    // Every child-handle entry first, then every control-identifier entry.
    // rectOf gives a child's rectangle in client coordinates, or nothing when
    // the child is missing (it is then skipped); place receives the new one.
    void layout(int width, int height,
                const std::function<std::optional<PixelRect>(bool byControlId, std::uintptr_t key)>& rectOf,
                const std::function<void(const Placement&)>& place) const;

private:
    std::map<ChildKey, AnchorRect> m_byChild;
    std::map<int, AnchorRect> m_byId;
};
