#pragma once
// Which instruments the game's music selects, so that only those are loaded from the soundfont.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The melodic programs the music selects, and the keys it plays them at; the drum kits (bank 128) and
// program 0, where every channel starts, are always kept.
struct MusicPrograms {
    using Keys = std::bitset<128>;
    std::bitset<128> melodic;
    // The keys played on the channels that select each melodic program, whenever in the piece: which
    // program a note meets when a program change falls beside it in another track is the sequencer's
    // affair.
    std::array<Keys, 128> melodicKeys;
    Keys drumKeys;  // those of the drum channel

    void addPiece(const std::vector<uint8_t>& smf);
    // Every file in the folder that is a MIDI file (bare or RIFF RMID), whatever its name.
    void addFolder(const std::string& folder);
    bool keeps(int bank, int program) const;
    // The keys a kept preset may be played at. Program 0, where every channel starts and where the
    // synthesizer falls back when a program is missing, at every key.
    Keys keys(int bank, int program) const;
};

}  // namespace platform
