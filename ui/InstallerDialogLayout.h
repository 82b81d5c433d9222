// The installer dialog's sizes: the anchors that decide where the resizing
// goes, the height of the sites list, the initial growth of the window, the
// minimum tracking sizes and the split of the two buttons around the centre.
// Distances of the anchor table are dialog units; the window binding
// converts them once when it adds them to its layout.
#pragma once

#include "duriv/AnchorTable.h"
#include "duriv/DluToPixels.h"

#include <functional>
#include <optional>
#include <vector>

struct DialogAnchor {
    int controlId;
    AnchorRect distances;  // dialog units, -1 for an edge left free
    // Of a control that follows the bottom edge alone: its height in
    // vertical dialog units, which the binding gives it in pixels as
    // AnchoredHeight; -1 for a control that keeps the height it has.
    int height;
    bool invalidate;
    bool erase;
};

// In the order the dialog adds them. listHeight is the sites list's height
// in vertical dialog units; without sites the list, hidden, has no anchor
// and the controls above it keep the distances of an empty list.
std::vector<DialogAnchor> InstallerDialogAnchors(bool hasSites, int listHeight);

// The sites list's distance from the bottom edge, in vertical dialog units.
extern const int SitesListBottom;

// The height in pixels of a control `height` units tall whose bottom edge
// lies `bottom` units above the client area's: the distance between its two
// edges, each converted on its own. Controls that meet in dialog units then
// meet in pixels at every DPI; the dialog's own conversion of the template,
// which rounds each size apart from its position, lets them overlap by a
// pixel at some.
int AnchoredHeight(const DluToPixels& dlu, int bottom, int height);

// The list's height in vertical dialog units: from 10 upwards, one unit at a
// time, until visibleRowsAt(height) reports at least min(siteCount, 4) fully
// visible rows. visibleRowsAt gives nothing when the list cannot be resized:
// at the first try the height is then 12, later the last height that worked.
// A list that never reports enough rows stops at MaxSitesListHeight.
extern const int MaxSitesListHeight;
int SitesListHeight(int siteCount, const std::function<std::optional<int>(int height)>& visibleRowsAt);

// The window's height after start-up: 80 vertical dialog units taller, but
// no more than 7/9 of the work area, and never shorter than it was.
int GrownDialogHeight(int currentHeight, int extraPixels, int workAreaHeight);

struct TrackSize {
    int width;
    int height;
};

// The smallest window that still shows every control.
TrackSize InstallerDialogMinimumSize(const DluToPixels& dlu, int borderWidth, int captionHeight);
TrackSize PackageContentsMinimumSize(const DluToPixels& dlu, int borderWidth, int captionHeight);

// Install ends 3 units left of the client area's centre line and Cancel
// starts 2 units right of it: Install's right and Cancel's left distance.
int InstallButtonRightDistance(const DluToPixels& dlu, int clientWidth);
int CancelButtonLeftDistance(const DluToPixels& dlu, int clientWidth);
