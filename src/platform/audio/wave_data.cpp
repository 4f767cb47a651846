// Wave files: the checks made before a wave reader sees the bytes.

#include "platform/audio/wave_data.h"

#include <cstring>
#include <limits>

namespace platform {
namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The wave reader allocates what a chunk header claims before it reads: a header that claims gigabytes
// in a small file would take them. Such a file is cut short or broken; it fails here, before the
// reader sees it. (The RIFF size itself is left to the reader, which tolerates common mistakes in it.)
bool chunksFitTheFile(const uint8_t* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    size_t pos = 12;
    while (size - pos >= 8) {
        const uint32_t length = le32(data + pos + 4);
        if (length > size - pos - 8) return false;
        if (std::memcmp(data + pos, "data", 4) == 0) return true;
        pos += 8 + size_t{length} + (length & 1);
        if (pos > size) return false;
    }
    return false;
}

}  // namespace

bool waveChunksFitTheFile(const uint8_t* data, size_t size) { return chunksFitTheFile(data, size); }

}  // namespace platform
