#include "ui/InstallerDialogLayout.h"

#include <algorithm>

const int MaxSitesListHeight = 200;

namespace {

const int No = -1;

}  // namespace

std::vector<DialogAnchor> InstallerDialogAnchors(bool hasSites, int listHeight)
{
    // The licence view takes all vertical growth; the boxes and the lines
    // take the horizontal growth; everything below the licence keeps its
    // distance from the bottom edge.
    const int h = hasSites ? listHeight : 0;
    std::vector<DialogAnchor> anchors = {
        {1, {No, No, No, 7}, true, false},
        {2, {No, No, No, 7}, true, false},
        {1010, {1, No, 1, 27}, true, true},
        {1012, {No, No, No, 32}, true, false},
        {1007, {No, No, No, 47}, true, false},
        {1001, {50, No, 7, 47}, true, false},
        {1018, {No, No, No, 64}, true, false},
        {1011, {No, No, No, 64}, true, false},
        {1019, {157, No, 7, 64}, true, false},
        {1017, {No, No, No, 76}, true, false},
        {1016, {No, No, No, 88}, true, false},
    };
    if (hasSites)
        anchors.push_back({1014, {No, No, No, 100}, false, false});
    const std::vector<DialogAnchor> rest = {
        {1015, {No, No, No, h + 100}, true, false},
        {1009, {1, No, 1, h + 116}, true, true},
        {1006, {No, No, No, h + 120}, true, false},
        {1005, {7, 23, 7, h + 135}, true, false},
        {1013, {1, 18, 1, No}, true, true},
        {1008, {7, 5, No, No}, true, false},
        {1002, {No, 5, 7, No}, true, false},
    };
    anchors.insert(anchors.end(), rest.begin(), rest.end());
    return anchors;
}

int SitesListHeight(int siteCount, const std::function<std::optional<int>(int height)>& visibleRowsAt)
{
    const int rows = std::min(siteCount, 4);
    int height = 10;
    std::optional<int> shown = visibleRowsAt(height);
    if (!shown)
        return 12;
    while (*shown < rows && height < MaxSitesListHeight) {
        std::optional<int> next = visibleRowsAt(height + 1);
        if (!next)
            break;
        ++height;
        shown = next;
    }
    return height;
}

int GrownDialogHeight(int currentHeight, int extraPixels, int workAreaHeight)
{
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
    return dlu.horizontal(3) + (clientWidth >> 1);
}

int CancelButtonLeftDistance(const DluToPixels& dlu, int clientWidth)
{
    return dlu.horizontal(2) + (clientWidth >> 1);
}
