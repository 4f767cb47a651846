#pragma once
// MIDI files as the sequencer device accepts them: a Standard MIDI File of format 0 or 1, bare or
// wrapped in a RIFF RMID file. Pure byte work, so it can be fuzzed without a synthesizer.

#include <cstddef>
#include <array>
#include <bitset>
#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The Standard MIDI File in data (the RMID "data" chunk unwrapped), cut to its header and track chunks.
// nullopt when the bytes are not such a file: wrong magic, a chunk that runs past the end, a format
// other than 0 or 1, no tracks (or more than one in format 0), fewer track chunks than the header names,
// a zero time division.
std::optional<std::vector<uint8_t>> unwrapMidi(const uint8_t* data, size_t size);

// A program a piece selects: the channel (0-15, 9 is the drum channel), the bank select (controller 0)
// in effect on that channel at the time, 0 when none was sent, and the program.
struct MidiProgramUse {
    uint8_t channel = 0;
    uint8_t bank = 0;
    uint8_t program = 0;
    auto operator<=>(const MidiProgramUse&) const = default;
};

// Every distinct program the Program Change events of a Standard MIDI File (as unwrapMidi returns it)
// select, sorted. Tracks are merged by time, so a bank select in one track applies to a later program
// change on the same channel in another. A track stops at its first malformed event (what came before
// counts) and the other tracks are still read.
std::vector<MidiProgramUse> programsUsed(const std::vector<uint8_t>& smf);

// The keys a Standard MIDI File (as unwrapMidi returns it) plays: each channel's Note On events of a
// velocity above 0. Where the file may play keys that are not seen here, every key counts as played on
// every channel: a track that stops at a malformed event (a lenient sequencer may read on), or a System
// Exclusive message other than the universal ones (it may turn a channel into a drum channel or back).
struct MidiKeysPlayed {
    std::array<std::bitset<128>, 16> keys;
};
MidiKeysPlayed keysPlayed(const std::vector<uint8_t>& smf);

}  // namespace platform
