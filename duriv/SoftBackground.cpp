/*
 * Blends two 0x00BBGGRR colours into a muted one. The channels are mixed 60/40 in RGB and turned
 * into hue, lightness and saturation. Two thirds of the saturation is then taken away, and the
 * colour is turned back and packed. ToHls and ToRgb convert in opposite directions, with hue,
 * lightness and saturation each in 0..1. ToRgb calls HueToChannel once per channel, shifting the
 * hue by a third either way for red and blue.
 */
#include "duriv/SoftBackground.h"

#include <algorithm>

namespace {

struct Rgb {
    double r, g, b;
};

struct Hls {
    double h, l, s;
};

Rgb FromColour(std::uint32_t c)
{
    // The low byte is red, so each channel comes out in 0..1.
    return Rgb{(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0};
}

Hls ToHls(const Rgb& c)
{
    double max = std::max({c.r, c.g, c.b});
    double min = std::min({c.r, c.g, c.b});
    double delta = max - min;
    Hls out{0.0, (max + min) / 2.0, 0.0};
    if (delta == 0.0)
        return out;  // a grey has neither hue nor saturation
    // Saturation is divided by a different sum above and below mid lightness, so it stays within
    // 0..1 at either end.
    out.s = out.l < 0.5 ? delta / (max + min) : delta / (2.0 - max - min);
    double dr = ((max - c.r) / 6.0 + delta / 2.0) / delta;
    double dg = ((max - c.g) / 6.0 + delta / 2.0) / delta;
    double db = ((max - c.b) / 6.0 + delta / 2.0) / delta;
    if (c.r == max)
        out.h = db - dg;
    else if (c.g == max)
        out.h = 1.0 / 3.0 + dr - db;
    else
        out.h = 2.0 / 3.0 + dg - dr;
    // The three-way hue formula can step just outside 0..1; this wraps it back.
    if (out.h < 0.0)
        out.h += 1.0;
    if (out.h > 1.0)
        out.h -= 1.0;
    return out;
}

double HueToChannel(double v1, double v2, double h)
{
    // The hue arrives shifted by plus or minus a third and is wrapped back into 0..1.
    if (h < 0.0)
        h += 1.0;
    if (h > 1.0)
        h -= 1.0;
    // The channel rises from v1 to v2 over the first sixth of the hue circle, holds v2 until half,
    // and falls back to v1 by two thirds.
    if (6.0 * h < 1.0)
        return v1 + (v2 - v1) * 6.0 * h;
    if (2.0 * h < 1.0)
        return v2;
    if (3.0 * h < 2.0)
        return v1 + (v2 - v1) * (2.0 / 3.0 - h) * 6.0;
    return v1;
}

Rgb ToRgb(const Hls& c)
{
    if (c.s == 0.0)
        return Rgb{c.l, c.l, c.l};
    double v2 = c.l < 0.5 ? c.l * (1.0 + c.s) : (c.l + c.s) - c.s * c.l;
    double v1 = 2.0 * c.l - v2;
    return Rgb{HueToChannel(v1, v2, c.h + 1.0 / 3.0), HueToChannel(v1, v2, c.h), HueToChannel(v1, v2, c.h - 1.0 / 3.0)};
}

std::uint32_t Channel(double v)
{
    // Truncation after adding 0.49 rounds to the nearest step, for example 229.8 becomes 230.
    return static_cast<std::uint32_t>(v * 255.0 + 0.49);
}

}  // namespace

std::uint32_t MixSoftBackground(std::uint32_t windowColour, std::uint32_t buttonFaceColour)
{
    Rgb w = FromColour(windowColour);
    Rgb f = FromColour(buttonFaceColour);
    Rgb mix{0.6 * w.r + 0.4 * f.r, 0.6 * w.g + 0.4 * f.g, 0.6 * w.b + 0.4 * f.b};
    Hls hls = ToHls(mix);
    // Keeps 34 percent of the saturation.
    hls.s -= 0.66 * hls.s;
    Rgb out = ToRgb(hls);
    // For example, a white window with a 0xC0C0C0 face mixes to 0.901 per channel, a grey with no
    // saturation, and packs to 0xE6E6E6.
    return Channel(out.r) | Channel(out.g) << 8 | Channel(out.b) << 16;
}
