/*
 * Steps through a span of chunks one header at a time, with the same bounds checks for memory and
 * for a reader callback. next() advances pos_ and records in stop_ why the walk ended; once that
 * is set, further calls return false, so finish() can follow a partial walk.
 */
#include "platform/files/riff.h"

#include <algorithm>

#include "platform/files/byte_order.h"

namespace platform {

RiffChunks::RiffChunks(const uint8_t* data, size_t size, size_t begin)
    : bytes_(data), pos_(std::min(begin, size)), end_(size) {}

RiffChunks::RiffChunks(RiffReader read, uint64_t begin, uint64_t end)
    : read_(std::move(read)), pos_(std::min(begin, end)), end_(end) {}

bool RiffChunks::next(RiffChunk& chunk) {
    if (stop_ != RiffStop::None) return false;
    if (pos_ >= end_) {
        stop_ = RiffStop::End;
        return false;
    }
    if (end_ - pos_ < 8) {
        stop_ = RiffStop::ShortHeader;
        return false;
    }
    uint8_t header[8];
    if (bytes_) {
        std::memcpy(header, bytes_ + pos_, 8);
    } else if (!read_ || !read_(pos_, header, 8)) {
        stop_ = RiffStop::ReadError;
        return false;
    }
    chunk = RiffChunk{};
    std::memcpy(chunk.id, header, 4);
    chunk.at = pos_;
    chunk.dataAt = pos_ + 8;
    chunk.length = le32At(header + 4);
    // Subtracting keeps a huge length from wrapping: with 20 bytes left, a length of 12 fits and
    // 13 does not.
    chunk.fits = chunk.length <= end_ - pos_ - 8;
    if (bytes_) chunk.data = bytes_ + chunk.dataAt;
    if (!chunk.fits) {
        stop_ = RiffStop::PastEnd;
        return true;
    }
    // The pad byte after odd data; a last chunk whose pad the span leaves out still ends the walk cleanly.
    pos_ = std::min(chunk.dataAt + chunk.length + (chunk.length & 1), end_);
    return true;
}

RiffStop RiffChunks::finish() {
    RiffChunk chunk;
    while (next(chunk)) continue;
    return stop_;
}

// Offsets keep this walk's base, and its position is untouched. A list shorter than four bytes
// gives begin == end, an empty walk.
RiffChunks RiffChunks::inside(const RiffChunk& list) const {
    const uint64_t end = std::min(list.dataAt + list.length, end_);
    const uint64_t begin = std::min(list.dataAt + 4, end);
    if (bytes_) return RiffChunks(bytes_, size_t(end), size_t(begin));
    return RiffChunks(read_, begin, end);
}

}  // namespace platform
