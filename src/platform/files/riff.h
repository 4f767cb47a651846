#pragma once
// RIFF chunks (waves, RMID files, soundfonts): a four-byte id, a 32-bit little-endian length, the data
// and a pad byte after data of odd length. One walker for every reader, over bytes in memory or over a
// file read a header at a time (a soundfont's samples are never read whole).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace platform {

struct RiffChunk {
    char id[4] = {};
    uint64_t at = 0;      // where its header starts
    uint64_t dataAt = 0;  // where its data starts: at + 8
    uint32_t length = 0;  // as the header says
    // False when the length runs past the end of the walk; such a chunk is the walk's last.
    bool fits = true;
    // Walks over bytes in memory: the data (length bytes when it fits); nullptr otherwise.
    const uint8_t* data = nullptr;

    bool is(const char* fourcc) const { return std::memcmp(id, fourcc, 4) == 0; }
};

// Why a walk ended.
enum class RiffStop {
    None,         // not yet
    End,          // the chunks filled the span (a pad byte missing after the last one is tolerated)
    ShortHeader,  // one to seven bytes were left over, too few for a header
    PastEnd,      // a chunk's length ran past the end (that chunk was still yielded, fits false)
    ReadError,    // the reader failed
};

// Reads n bytes at offset into out; false when it cannot.
using RiffReader = std::function<bool(uint64_t offset, uint8_t* out, size_t n)>;

class RiffChunks {
public:
    // The chunks laid one after another in data[begin, size); offsets are from data.
    RiffChunks(const uint8_t* data, size_t size, size_t begin = 0);
    // The chunks in [begin, end) of something read through read; offsets are the reader's.
    RiffChunks(RiffReader read, uint64_t begin, uint64_t end);

    // The next chunk, or false at the end (stop() says why).
    bool next(RiffChunk& chunk);
    RiffStop stop() const { return stop_; }
    // Walks over the chunks left, to check that they lie inside the span: why the walk ended.
    RiffStop finish();

    // The chunks inside a RIFF form or LIST chunk this walk yielded: its data after the four-byte form
    // or list type, cut at this walk's end when its length runs past it.
    RiffChunks inside(const RiffChunk& list) const;

private:
    const uint8_t* bytes_ = nullptr;
    RiffReader read_;
    uint64_t pos_ = 0;
    uint64_t end_ = 0;
    RiffStop stop_ = RiffStop::None;
};

}  // namespace platform
