#pragma once
// Which instruments the game's music selects, so that only those are loaded from the soundfont.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The melodic programs the music selects; the drum kits (bank 128) and program 0, where every channel
// starts, are always kept.
struct MusicPrograms {
    std::bitset<128> melodic;
    void addPiece(const std::vector<uint8_t>& smf);
    // Every file in the folder that is a MIDI file (bare or RIFF RMID), whatever its name.
    void addFolder(const std::string& folder);
    bool keeps(int bank, int program) const;
};

}  // namespace platform
