#pragma once
// Writing 16-bit stereo PCM at the mixer's rate as a RIFF WAVE file.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The whole file: the 44-byte header, then the samples; empty when they would not fit a RIFF file.
std::vector<uint8_t> waveFileBytes(const std::vector<int16_t>& stereo);
// False when the file cannot be written or the samples do not fit a RIFF file.
bool writeWaveFile(const std::string& path, const std::vector<int16_t>& stereo);

}  // namespace platform
