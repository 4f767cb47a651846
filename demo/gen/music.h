#pragma once
// The demo's music: ten Standard MIDI Files.

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct Piece {
    std::string file;
    std::vector<uint8_t> bytes;
    double seconds;
};

std::vector<Piece> composeAll();

}  // namespace demo
