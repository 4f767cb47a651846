#include "platform/audio/wave_file.h"

#include "platform/audio/wave_data.h"
#include "platform/files/byte_order.h"
#include "platform/files/files.h"

namespace platform {

namespace {

constexpr uint32_t kHeaderAfterSize = 36;  // the bytes from "WAVE" to the start of the samples
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kFrameBytes = kChannels * kBitsPerSample / 8;

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> waveFileBytes(const std::vector<int16_t>& stereo) {
    const uint64_t dataBytes = stereo.size() * sizeof(int16_t);
    if (dataBytes > 0xFFFFFFFFull - kHeaderAfterSize) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + kHeaderAfterSize + dataBytes);
    putTag(bytes, "RIFF");
    putLe32(bytes, uint32_t(kHeaderAfterSize + dataBytes));
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    putLe32(bytes, 16);
    putLe16(bytes, 1);  // PCM
    putLe16(bytes, kChannels);
    putLe32(bytes, kMixRate);
    putLe32(bytes, kMixRate * kFrameBytes);
    putLe16(bytes, kFrameBytes);
    putLe16(bytes, kBitsPerSample);
    putTag(bytes, "data");
    putLe32(bytes, uint32_t(dataBytes));
    for (int16_t sample : stereo) putLe16(bytes, uint16_t(sample));
    return bytes;
}

bool writeWaveFile(const std::string& path, const std::vector<int16_t>& stereo) {
    const std::vector<uint8_t> bytes = waveFileBytes(stereo);
    if (bytes.empty()) return false;
    return writeWholeFile(path, bytes);
}

}  // namespace platform
