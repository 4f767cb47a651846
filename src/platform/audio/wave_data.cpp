// Wave files: the checks made before a wave reader sees the bytes.

#include "platform/audio/wave_data.h"

#include <cstring>

#include "platform/files/riff.h"

namespace platform {
namespace {

// The wave reader allocates what a chunk header claims before it reads: a header that claims gigabytes
// in a small file would take them. Such a file is cut short or broken; it fails here, before the
// reader sees it. (The RIFF size itself is left to the reader, which tolerates common mistakes in it.)
bool chunksFitTheFile(const uint8_t* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    RiffChunks chunks(data, size, 12);
    for (RiffChunk chunk; chunks.next(chunk);) {
        if (!chunk.fits) return false;
        if (chunk.is("data")) return true;
    }
    return false;
}

}  // namespace

bool waveChunksFitTheFile(const uint8_t* data, size_t size) { return chunksFitTheFile(data, size); }

}  // namespace platform
