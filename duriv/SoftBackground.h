// The soft background of the licence view: the window colour tinted a
// little towards the button face, with most of its saturation taken away,
// so the text stands apart from the controls without looking like an input
// field. Colours are 0x00BBGGRR values.
#pragma once

#include <cstdint>

std::uint32_t MixSoftBackground(std::uint32_t windowColour, std::uint32_t buttonFaceColour);
