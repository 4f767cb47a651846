#pragma once
// Wave files decoded for the mixer: whatever the platform's wave reader takes (PCM 8/16-bit, mono or
// stereo, any rate, ADPCM), converted to 44.1 kHz interleaved stereo floats.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

inline constexpr int kMixRate = 44100;

struct WaveClip {
    std::vector<float> samples;  // interleaved left, right at kMixRate
    size_t frames() const { return samples.size() / 2; }
};

// Frame index of a position in milliseconds at the mixer's rate.
inline size_t framesForMs(uint64_t ms) { return static_cast<size_t>(ms * kMixRate / 1000); }

// A wave decoder (the adapters' decodeWave) yields nullopt when the bytes are no wave file its reader takes,
// or when the sound would last longer than kMaxWaveSeconds (an absurd header must not eat the memory).
inline constexpr int kMaxWaveSeconds = 600;
using WaveDecoder = std::optional<WaveClip> (*)(const uint8_t* data, size_t size);

// Whether the bytes are a RIFF WAVE file whose chunks up to "data" lie inside it. The wave reader
// allocates what a chunk header claims before it reads, so a file that fails this never reaches it.
bool waveChunksFitTheFile(const uint8_t* data, size_t size);

}  // namespace platform
