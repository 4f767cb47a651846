// Our own reader of the BMPs Windows writes without compression: 1, 4 and 8 bits a pixel through a palette,
// 24 bits as blue, green, red, and packed colours of 16 and 32 bits. Each row is read from the file and
// converted straight into the picture's pixels, so a picture costs its pixels and a window of the file,
// not the whole file and SDL's surface and a converted copy. Packed colours are spread from masks to
// channels here as well: SDL's reader refuses masks it has no pixel format for (10 bits a channel, say) and
// widens 5-6-5 so that white is not white. Run-length BMPs and OS/2 2.x headers stay with SDL's reader.

#include "platform/picture/picture_codecs.h"

#include "platform/files/byte_order.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <memory>

namespace platform::codecs {

namespace {

constexpr uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;
constexpr size_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12;
// The header and the masks after a 40-byte one: all that is read before the palette.
constexpr size_t kHeadBytes = kFileHeader + 124;
// How much of a file one read takes.
constexpr size_t kWindow = 256 << 10;

bool windowsHeader(uint32_t size) {
    // BITMAPINFOHEADER, its two Adobe extensions with the masks inside, BITMAPV4HEADER, BITMAPV5HEADER.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// One colour channel: its bits in the pixel, widened to 8 bits by repeating them (5 bits abcde become
// abcdeabc), so that the largest value is full scale and the smallest is black.
class Channel {
public:
    explicit Channel(uint32_t mask) : mask_(mask) {
        if (mask == 0) return;
        shift_ = std::countr_zero(mask);
        bits_ = std::popcount(mask);
        if (bits_ >= 8) return;
        for (uint32_t v = 0; v < (1u << bits_); ++v) {
            uint32_t wide = 0;
            for (int at = 8 - bits_; at > -bits_; at -= bits_) wide |= at >= 0 ? v << at : v >> -at;
            widened_[v] = uint8_t(wide);
        }
    }
    bool contiguous() const {
        uint32_t run = mask_ >> shift_;
        return (run & (run + 1)) == 0;
    }
    uint32_t operator()(uint32_t pixel) const {
        uint32_t v = (pixel & mask_) >> shift_;
        return bits_ >= 8 ? v >> (bits_ - 8) : widened_[v];
    }

private:
    uint32_t mask_;
    int shift_ = 0;
    int bits_ = 0;
    std::array<uint8_t, 128> widened_{};
};

Picture refuse(std::string& why, std::string text) {
    why = std::move(text);
    return nullptr;
}

}  // namespace

const uint8_t* FileSource::bytes(uint64_t offset, size_t n) {
    if (offset > size() || n > size() - offset) return nullptr;
    if (offset >= start_ && offset + n <= start_ + window_.size()) return window_.data() + (offset - start_);
    const size_t length = size_t(std::min<uint64_t>(std::max(n, kWindow), size() - offset));
    window_.resize(length);
    start_ = offset;
    for (size_t done = 0; done < length;) {
        const ssize_t r = ::pread(fd_, window_.data() + done, length - done, off_t(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {  // an error, or the file became shorter under us
            window_.clear();
            return nullptr;
        }
        done += size_t(r);
    }
    return window_.data();
}

bool bmpIsOurs(const uint8_t* d, size_t n) {
    if (n < kFileHeader + 16 || d[0] != 'B' || d[1] != 'M') return false;
    const uint32_t headerSize = le32At(d + 14);
    if (headerSize == kCoreHeader) {
        const uint32_t bits = le16At(d + 24);
        return bits == 1 || bits == 4 || bits == 8 || bits == 24;
    }
    if (!windowsHeader(headerSize)) return false;
    const uint32_t bits = le16At(d + 28);
    if (bits == 16 || bits == 32) return true;  // any compression: refused below with a reason
    return (bits == 1 || bits == 4 || bits == 8 || bits == 24) && n >= kFileHeader + 20 && le32At(d + 30) == kBiRgb;
}

Picture decodeBmp(ByteSource& source, std::string& why) {
    const uint64_t n = source.size();
    const uint8_t* d = source.bytes(0, size_t(std::min<uint64_t>(n, kHeadBytes)));
    const size_t headSize = size_t(std::min<uint64_t>(n, kHeadBytes));
    if (!d || headSize < kFileHeader + 4) return refuse(why, "the BMP picture is cut short or damaged");
    const uint32_t headerSize = le32At(d + 14);
    const bool core = headerSize == kCoreHeader;
    if (headSize < kFileHeader + (core ? kCoreHeader : 40))
        return refuse(why, "the BMP picture is cut short or damaged");
    const int64_t width = core ? le16At(d + 18) : int32_t(le32At(d + 18));
    const int64_t storedHeight = core ? le16At(d + 20) : int32_t(le32At(d + 22));
    const uint32_t bits = le16At(d + (core ? 24 : 28));
    const uint32_t compression = core ? kBiRgb : le32At(d + 30);
    const uint32_t coloursUsed = core ? 0 : le32At(d + 46);
    const int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;  // negative: top row first
    if (width <= 0 || height == 0) return refuse(why, "the BMP picture has no pixels");
    if (width * height > kMaxPixels)
        return refuse(why, "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels is too large");

    // Packed colours: the masks of the header, or the usual ones.
    const bool packed = bits == 16 || bits == 32;
    std::array<uint32_t, 3> masks =
        bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F} : std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    size_t masksAfterHeader = 0;  // bytes of masks between a 40-byte header and the palette
    if (packed && (compression == kBiBitfields || compression == kBiAlphaBitfields)) {
        if (headerSize == 40) masksAfterHeader = compression == kBiBitfields ? 12 : 16;
        // The masks follow a 40-byte header's fields, within a longer header or after a short one.
        if (headSize < kFileHeader + 40 + 12) return refuse(why, "the BMP picture is cut short or damaged");
        for (size_t i = 0; i < 3; ++i) masks[i] = le32At(d + kFileHeader + 40 + 4 * i);
    } else if (compression != kBiRgb) {
        return refuse(why, "a " + std::to_string(bits) + "-bit BMP picture cannot have compression " +
                               std::to_string(compression));
    }
    const Channel r(masks[0]), g(masks[1]), b(masks[2]);
    if (packed && ((masks[0] | masks[1] | masks[2]) == 0 || !r.contiguous() || !g.contiguous() || !b.contiguous()))
        return refuse(why, "the BMP picture's colour masks are not runs of bits");

    // The palette: as many entries as the header says (all that the depth can index when it says 0), as far
    // as the file holds them before the pixels. An entry it does not hold, and an index past the palette,
    // are black.
    const uint64_t paletteAt = kFileHeader + headerSize + masksAfterHeader;
    const uint32_t entrySize = core ? 3 : 4;
    uint64_t entries = 0;
    if (bits <= 8) entries = coloursUsed == 0 || coloursUsed > (1u << bits) ? (1u << bits) : coloursUsed;
    uint64_t offset = le32At(d + 10);
    if (offset == 0)  // some writers leave it out; the pixels then follow the header and palette
        offset = paletteAt + (packed ? uint64_t(coloursUsed) * 4 : entries * entrySize);
    std::array<Pixel, 256> palette{};
    if (entries > 0) {
        uint64_t end = std::min(n, offset > paletteAt ? offset : n);
        entries = std::min<uint64_t>(entries, end > paletteAt ? (end - paletteAt) / entrySize : 0);
        const uint8_t* p = source.bytes(paletteAt, size_t(entries * entrySize));
        if (!p) return refuse(why, "the BMP picture is cut short or damaged");
        for (uint64_t i = 0; i < entries; ++i, p += entrySize) palette[i] = rgb(p[2], p[1], p[0]);
    }

    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    const size_t rowBytes = size_t((uint64_t(width) * bits + 7) / 8);
    // The last row's padding may be missing, as SDL's reader also allows.
    if (offset + stride * uint64_t(height - 1) + rowBytes > n)
        return refuse(why, "the BMP picture is cut short or damaged");

    auto surface = std::make_shared<Surface>(int(width), int(height));
    // Rows in the order the file stores them, so the file is read front to back.
    for (int64_t stored = 0; stored < height; ++stored) {
        const uint8_t* in = source.bytes(offset + stride * uint64_t(stored), rowBytes);
        if (!in) return refuse(why, "the BMP picture is cut short or damaged");
        Pixel* out = surface->row(int(storedHeight < 0 ? stored : height - 1 - stored));
        switch (bits) {
        case 1:
            for (int64_t x = 0; x < width; ++x) out[x] = palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int64_t x = 0; x < width; ++x) out[x] = palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int64_t x = 0; x < width; ++x) out[x] = palette[in[x]];
            break;
        case 24:
            for (int64_t x = 0; x < width; ++x, in += 3) out[x] = rgb(in[2], in[1], in[0]);
            break;
        default:
            for (int64_t x = 0; x < width; ++x, in += bits / 8) {
                const uint32_t v = bits == 16 ? le16At(in) : le32At(in);
                out[x] = rgb(uint8_t(r(v)), uint8_t(g(v)), uint8_t(b(v)));
            }
            break;
        }
    }
    return surface;
}

}  // namespace platform::codecs
