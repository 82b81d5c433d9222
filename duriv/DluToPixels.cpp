/*
 * Scales dialog units by the base unit over 4 or 8, with MulDiv-style rounding, and stops zero or
 * negative inputs from changing sign.
 */
#include "duriv/DluToPixels.h"

#include <cstdlib>

namespace {

// a * b / c rounded half away from zero, as the system's MulDiv.
int MulDivRounded(int a, int b, int c)
{
    long long p = static_cast<long long>(a) * b;
    long long q = p / c;
    long long r = p % c;
    // Example: 35 / 4 gives q 8, r 3; 6 >= 4, so 9. -18 / 4 gives -5.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

int Map(int units, int base, int divisor)
{
    if (units == 0)
        return 0;
    int pixels = MulDivRounded(units, base, divisor);
    // -1 unit with base 1 rounds to 0 and is returned as -1.
    if (units < 0 && pixels >= 0)
        return -1;
    return pixels;
}

}  // namespace

int DluToPixels::horizontal(int units) const
{
    return Map(units, m_baseX, 4);
}

int DluToPixels::vertical(int units) const
{
    return Map(units, m_baseY, 8);
}

std::array<int, 4> DluToPixels::rect(const std::array<int, 4>& u) const
{
    return {horizontal(u[0]), vertical(u[1]), horizontal(u[2]), vertical(u[3])};
}
