#pragma once
// MIDI files as the sequencer device accepts them: a Standard MIDI File of format 0 or 1, bare or
// wrapped in a RIFF RMID file. Pure byte work, so it can be fuzzed without a synthesizer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The Standard MIDI File in data (the RMID "data" chunk unwrapped), cut to its header and track chunks.
// nullopt when the bytes are not such a file: wrong magic, a chunk that runs past the end, a format
// other than 0 or 1, no tracks (or more than one in format 0), fewer track chunks than the header names,
// a zero time division.
std::optional<std::vector<uint8_t>> unwrapMidi(const uint8_t* data, size_t size);

}  // namespace platform
