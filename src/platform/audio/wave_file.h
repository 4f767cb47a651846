#pragma once
// Writing 16-bit stereo PCM at the mixer's rate as a RIFF WAVE file.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace platform {

// The whole file: the 44-byte header, then the samples; empty when they would not fit a RIFF file.
std::vector<uint8_t> waveFileBytes(const std::vector<int16_t>& stereo);
// False when the file cannot be written or the samples do not fit a RIFF file.
bool writeWaveFile(const std::string& path, const std::vector<int16_t>& stereo);

// A wave file written as the samples come, so that a long recording is never held whole: the header's
// sizes are filled in when it is closed.
class WaveFileWriter {
public:
    WaveFileWriter() = default;
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // False when the file cannot be made.
    bool open(const std::string& path);
    // Interleaved stereo samples, count of them; a write that fails, or samples past what a RIFF file
    // holds, make close() fail.
    void append(const int16_t* samples, size_t count);
    // Whether every sample was written and the file closed with its sizes.
    bool close();

private:
    StreamFile file_;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> bytes_;
};

}  // namespace platform
