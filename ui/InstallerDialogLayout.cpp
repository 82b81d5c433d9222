/*
 * Computes the installer dialog's layout numbers without touching any window. It builds the anchor
 * table, probes for the sites list height through a callback, and caps the window's initial growth
 * by the work area. It also gives the minimum tracking sizes and places the two buttons around the
 * client area's centre line.
 */
#include "ui/InstallerDialogLayout.h"

#include "ui/InstallerDialog.h"

#include <algorithm>

const int MaxSitesListHeight = 200;
const int SitesListBottom = 100;

namespace {

namespace Id = InstallerDialogControl;

// Marks an edge left free or a height left unchanged.
const int No = -1;

}  // namespace

std::vector<DialogAnchor> InstallerDialogAnchors(bool hasSites, int listHeight)
{
    // The licence view takes all vertical growth; the boxes and the lines
    // take the horizontal growth; everything below the licence keeps its
    // distance from the bottom edge.
    // The heights are the template's, and each control's top meets the
    // bottom of the one above it where the template has them meet.
    const int h = hasSites ? listHeight : 0;
    // Bottom distances stack upward. For example, Location's bottom is at 47 with height 12, so
    // its top is at 59, and NewSite at 88 with height 12 ends at 100, where the list starts.
    std::vector<DialogAnchor> anchors = {
        {Id::Install, {No, No, No, 7}, 14, true, false},
        {Id::Cancel, {No, No, No, 7}, 14, true, false},
        {Id::ButtonLine, {1, No, 1, 27}, 1, true, true},
        {Id::LaunchControlPanel, {No, No, No, 32}, 10, true, false},
        {Id::LocationLink, {No, No, No, 47}, 12, true, false},
        {Id::Location, {50, No, 7, 47}, 12, true, false},
        {Id::NewNamedSite, {No, No, No, 64}, 12, true, false},
        {Id::SiteNamePrefix, {No, No, No, 64}, 12, true, false},
        {Id::SiteName, {157, No, 7, 64}, 12, true, false},
        {Id::NewDefaultSite, {No, No, No, 76}, 12, true, false},
        {Id::NewSite, {No, No, No, 88}, 12, true, false},
    };
    // The list, h units tall, sits at bottom 100. Everything above it moves up by h: with h = 40,
    // ReplaceSite's bottom is at 140 and the licence view's bottom at 175.
    if (hasSites)
        anchors.push_back({Id::SitesList, {No, No, No, SitesListBottom}, h, false, false});
    const std::vector<DialogAnchor> rest = {
        {Id::ReplaceSite, {No, No, No, h + SitesListBottom}, 12, true, false},
        {Id::LicenceLine, {1, No, 1, h + 116}, 1, true, true},
        {Id::LicenceAccepted, {No, No, No, h + 120}, 10, true, false},
        {Id::LicenceView, {7, 23, 7, h + 135}, No, true, false},
        {Id::TopLine, {1, 18, 1, No}, No, true, true},
        {Id::PackageContentsLink, {7, 5, No, No}, No, true, false},
        {Id::WebPageLink, {No, 5, 7, No}, No, true, false},
    };
    anchors.insert(anchors.end(), rest.begin(), rest.end());
    return anchors;
}

int AnchoredHeight(const DluToPixels& dlu, int bottom, int height)
{
    // Both edges are converted separately. If bottom 100 maps to 163 px and bottom 112 maps to 183
    // px, the height is 20 px, even when 12 units alone would round differently.
    return dlu.vertical(bottom + height) - dlu.vertical(bottom);
}

int SitesListHeight(int siteCount, const std::function<std::optional<int>(int height)>& visibleRowsAt)
{
    // More than four sites scroll, so four rows are the most the list must show.
    const int rows = std::min(siteCount, 4);
    int height = 10;
    std::optional<int> shown = visibleRowsAt(height);
    // The first probe failed, so no measurement exists and the list takes the fixed height of 12.
    if (!shown)
        return 12;
    while (*shown < rows && height < MaxSitesListHeight) {
        std::optional<int> next = visibleRowsAt(height + 1);
        // A later probe failed, so the last height that could be set is kept.
        if (!next)
            break;
        ++height;
        shown = next;
    }
    return height;
}

int GrownDialogHeight(int currentHeight, int extraPixels, int workAreaHeight)
{
    // For example, 500 + 150 against a work area of 720 caps at 560. A window already 600 tall
    // keeps 600, because the cap never shrinks it.
    int grown = std::min(currentHeight + extraPixels, workAreaHeight * 7 / 9);
    return grown < currentHeight ? currentHeight : grown;
}

TrackSize InstallerDialogMinimumSize(const DluToPixels& dlu, int borderWidth, int captionHeight)
{
    return TrackSize{dlu.horizontal(240) + 2 * borderWidth + 6, dlu.vertical(240) + captionHeight + 2 * borderWidth + 7};
}

TrackSize PackageContentsMinimumSize(const DluToPixels& dlu, int borderWidth, int captionHeight)
{
    return TrackSize{dlu.horizontal(150) + 2 * borderWidth + 6, dlu.vertical(100) + captionHeight + 2 * borderWidth + 7};
}

int InstallButtonRightDistance(const DluToPixels& dlu, int clientWidth)
{
    // Half the client width, so for a 400 px client Install's right distance is 200 px plus 3
    // horizontal units; Cancel's left distance is 200 px plus 2 units.
    return dlu.horizontal(3) + (clientWidth >> 1);
}

int CancelButtonLeftDistance(const DluToPixels& dlu, int clientWidth)
{
    return dlu.horizontal(2) + (clientWidth >> 1);
}
