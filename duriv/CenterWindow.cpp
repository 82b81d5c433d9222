#include "duriv/CenterWindow.h"

#include <algorithm>

PixelPoint WorkAreaCentre(const PixelRect& work)
{
    return PixelPoint{work.left + (work.right - work.left) / 2, work.top + (work.bottom - work.top) / 2};
}

namespace {

// Moves back towards the start of the area while the far edge sticks out and
// the near edge has room to give; the near edge never leaves the area.
int PullInside(int start, int size, int areaStart, int areaEnd)
{
    if (start + size > areaEnd && start > areaStart)
        return std::max(areaStart, areaEnd - size);
    return start;
}

}  // namespace

PixelPoint CenteredWindowOrigin(const PixelRect& work, int width, int height, const PixelPoint& centre)
{
    int x = std::max(work.left, centre.x - width / 2);
    int y = std::max(work.top, centre.y - height / 2);
    return PixelPoint{PullInside(x, width, work.left, work.right), PullInside(y, height, work.top, work.bottom)};
}
