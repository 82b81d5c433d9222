// Plain rectangles and points in pixels, laid out as the system's own
// (left, top, right, bottom; right and bottom exclusive), for the window
// library's arithmetic that is kept apart from the windows themselves.
#pragma once

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixelRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct PixelPoint {
    int x = 0;
    int y = 0;

    bool operator==(const PixelPoint& o) const { return x == o.x && y == o.y; }
};
