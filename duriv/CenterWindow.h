// Where a window goes when it is centred on the work area or on the mouse
// pointer: centred on the point, then pulled back inside the work area,
// the left and top edges winning when the window is larger than the area.
#pragma once

#include "duriv/PixelGeometry.h"

enum class CenterOn { WorkArea = 0, MousePointer = 1 };

PixelPoint WorkAreaCentre(const PixelRect& workArea);

// The new top-left corner of a window of the given size.
PixelPoint CenteredWindowOrigin(const PixelRect& workArea, int width, int height, const PixelPoint& centre);
