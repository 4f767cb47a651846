#pragma once
// The sixteen 8 x 8 dither cells of the pattern transitions and the strip picture that holds them.

#include <array>
#include <cstdint>

#include "platform/surface/surface.h"

namespace morvane {

// Row bytes of each cell, top row first; bit 7 is the leftmost pixel and 1 means black.
// Every cell holds the black pixels of the one before it and four more.
using DitherCell = std::array<uint8_t, 8>;
const std::array<DitherCell, 16>& ditherCells();

// The 128 x 16 picture of the Pattern control: cell k at x = 8k ... 8k + 7 of the top eight rows, pure black
// and white; the lower eight rows hold flat grey blocks that are never read.
platform::Surface patternStrip();

}  // namespace morvane
