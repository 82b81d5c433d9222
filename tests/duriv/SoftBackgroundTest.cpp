/*
 * Checks MixSoftBackground on colours packed like COLORREF values. The result leans towards the
 * window colour, 0.6 against 0.4 as the first case shows; greys stay grey, the hue's saturation
 * fades, and each channel stays in its own byte.
 */
#include "duriv/SoftBackground.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Red goes in the low byte and blue in bits 16 to 23, so Rgb(1, 2, 3) is 0x030201.
    return r | g << 8 | b << 16;
}

TEST(SoftBackground, MixesTowardsTheButtonFaceAndFadesTheHue)
{
    struct {
        const char* what;
        std::uint32_t window, face, expected;
    } cases[] = {
        {"greys stay grey: 0.6 x 255 + 0.4 x 192 = 229.8", Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(230, 230, 230)},
        {"black stays black", Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0)},
        {"white on pure blue: saturation 1 becomes 0.34", Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(187, 187, 221)},
        {"classic button face", Rgb(255, 255, 255), Rgb(212, 208, 200), Rgb(236, 236, 235)},
        {"a lighter button face", Rgb(255, 255, 255), Rgb(236, 233, 216), Rgb(245, 244, 242)},
        {"red face: hue wraps around zero", Rgb(255, 255, 224), Rgb(255, 0, 0), Rgb(215, 181, 174)},
        {"dark saturated colours", Rgb(10, 200, 30), Rgb(200, 20, 90), Rgb(89, 104, 78)},
    };
    // On failure, the actual value is printed in hex so that each channel's byte can be read off.
    for (const auto& c : cases)
        EXPECT_EQ(MixSoftBackground(c.window, c.face), c.expected) << c.what << std::hex << " got 0x"
                                                                   << MixSoftBackground(c.window, c.face);
}

TEST(SoftBackground, ChannelsStayInTheirPlaces)
{
    // A colour that is not symmetric in its channels shows a swapped order.
    std::uint32_t c = MixSoftBackground(Rgb(255, 255, 255), Rgb(0, 0, 255));
    // Red and green are both 187 while blue is 221, so a red and blue swap would show 221 in the
    // low byte; the top byte must stay zero.
    EXPECT_EQ(c & 0xFF, 187u);
    EXPECT_EQ((c >> 16) & 0xFF, 221u);
    EXPECT_EQ(c >> 24, 0u);
}

}  // namespace
