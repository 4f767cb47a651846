#pragma once
// The picture decoders behind decodePicture and PictureCache: our own BMP reader here, and a table of the
// decoders over libraries (PNG, GIF, the rest) that the program's composition root hands in. Each reads
// only inside the bytes it is given and yields a picture or nullptr and a reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture/picture.h"

namespace platform::codecs {

// Pictures of the game are at most the window's size. A header that declares far more is refused before
// any decoder allocates for it: a few bytes of a damaged or hostile file must not claim gigabytes.
constexpr int64_t kMaxPixels = int64_t(1) << 25;
// What one allocation of a decoder may take: far above anything the window or its pictures need.
constexpr size_t kMaxAllocation = size_t(kMaxPixels) * 5;

// Where a decoder finds a file's bytes: all of them in memory, or an open file read as the decoder goes, so
// that a large picture is never held twice (the file and its pixels).
class ByteSource {
public:
    explicit ByteSource(uint64_t size) : size_(size) {}
    virtual ~ByteSource() = default;
    uint64_t size() const { return size_; }
    // The n bytes at offset, good until the next call; nullptr when the file does not hold them all.
    virtual const uint8_t* bytes(uint64_t offset, size_t n) = 0;

private:
    uint64_t size_;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : ByteSource(size), data_(data) {}
    const uint8_t* bytes(uint64_t offset, size_t n) override {
        return offset <= size() && n <= size() - offset ? data_ + offset : nullptr;
    }

private:
    const uint8_t* data_;
};

// Reads the file behind fd (of the given size) with pread, a window of a few hundred kilobytes at a time.
class FileSource : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : ByteSource(size), fd_(fd) {}
    const uint8_t* bytes(uint64_t offset, size_t n) override;

private:
    int fd_;
    uint64_t start_ = 0;
    std::vector<uint8_t> window_;
};

// The picture in the open file fd of the given size (path names it in messages), within the picture cap.
Picture loadOpenPicture(const PictureDecoders& decoders, int fd, uint64_t size, const std::string& path,
                        std::string* error);

// Whether our own BMP reader takes the file: no compression (1, 4, 8 and 24 bits a pixel, with a palette
// for the first three) or packed colours (16 and 32 bits a pixel, with or without BI_BITFIELDS), with an
// OS/2 core header, the common 40-byte one or a later Windows one. head holds the file's first bytes.
bool bmpIsOurs(const uint8_t* head, size_t headSize);
// Decodes such a BMP straight into the picture's pixels, a row at a time.
Picture decodeBmp(ByteSource& source, std::string& why);

}  // namespace platform::codecs
