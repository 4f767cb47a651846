/*
 * Turns 16-bit stereo samples into RIFF WAVE files with a 44-byte header, either whole in memory
 * or streamed to disk. Streaming runs in a fixed order: open() writes a header with zero sizes,
 * append() adds samples and counts their bytes, and close() writes the header again with the real
 * sizes. Both ways share the header routine and the size limit.
 */
#include "platform/audio/wave_file.h"

#include "platform/audio/wave_data.h"
#include "platform/files/byte_order.h"
#include "platform/files/files.h"

namespace platform {

namespace {

// 4 bytes for "WAVE", 8 + 16 for the fmt chunk and 8 for the data chunk's header.
constexpr uint32_t kHeaderAfterSize = 36;  // the bytes from "WAVE" to the start of the samples
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kFrameBytes = kChannels * kBitsPerSample / 8;

// The RIFF size field has 32 bits and counts those 36 bytes too, which leaves 4294967259 for the
// samples.
constexpr uint64_t kMostDataBytes = 0xFFFFFFFFull - kHeaderAfterSize;

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The 44 bytes before dataBytes of samples.
void putHeader(std::vector<uint8_t>& bytes, uint64_t dataBytes) {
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
}

}  // namespace

std::vector<uint8_t> waveFileBytes(const std::vector<int16_t>& stereo) {
    const uint64_t dataBytes = stereo.size() * sizeof(int16_t);
    if (dataBytes > kMostDataBytes) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + kHeaderAfterSize + dataBytes);
    putHeader(bytes, dataBytes);
    for (int16_t sample : stereo) putLe16(bytes, uint16_t(sample));
    return bytes;
}

bool writeWaveFile(const std::string& path, const std::vector<int16_t>& stereo) {
    const std::vector<uint8_t> bytes = waveFileBytes(stereo);
    // No samples at all still give a 44-byte header, so empty means there were too many.
    if (bytes.empty()) return false;
    return writeWholeFile(path, bytes);
}

WaveFileWriter::~WaveFileWriter() = default;

bool WaveFileWriter::open(const std::string& path) {
    if (!file_.open(path)) return false;
    putHeader(bytes_, 0);  // the sizes are written at the end
    failed_ = !file_.append(bytes_.data(), bytes_.size());
    return true;
}

void WaveFileWriter::append(const int16_t* samples, size_t count) {
    if (!file_.isOpen() || failed_) return;
    if (dataBytes_ + count * sizeof(int16_t) > kMostDataBytes) {
        failed_ = true;
        return;
    }
    bytes_.clear();
    for (size_t i = 0; i < count; ++i) putLe16(bytes_, uint16_t(samples[i]));
    failed_ = !file_.append(bytes_.data(), bytes_.size());
    dataBytes_ += bytes_.size();
}

bool WaveFileWriter::close() {
    if (!file_.isOpen()) return false;
    bytes_.clear();
    putHeader(bytes_, dataBytes_);
    // The new header is as long as the first one, so no sample is overwritten. After a failure the
    // sizes stay zero.
    bool ok = !failed_ && file_.writeAt(0, bytes_.data(), bytes_.size());
    // file_.close() stands on the left so that it runs even when ok is already false.
    ok = file_.close() && ok;
    return ok;
}

}  // namespace platform
