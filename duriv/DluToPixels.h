// Dialog units to pixels with a dialog's base units, the way the system maps
// a dialog rectangle: horizontal units are quarters of the average character
// width, vertical units eighths of the character height, rounded to the
// nearest pixel. Zero stays zero and a negative value (an unanchored edge)
// stays negative whatever the font.
#pragma once

#include <array>

class DluToPixels {
public:
    // Pixels of 4 horizontal and of 8 vertical dialog units.
    DluToPixels(int baseUnitX, int baseUnitY) : m_baseX(baseUnitX), m_baseY(baseUnitY) {}

    int horizontal(int units) const;
    int vertical(int units) const;
    // left, top, right, bottom: horizontal, vertical, horizontal, vertical.
    std::array<int, 4> rect(const std::array<int, 4>& units) const;

private:
    int m_baseX;
    int m_baseY;
};
