// BMPs whose pixels are packed colours (16 and 32 bits a pixel): SDL's reader refuses any masks it has
// no pixel format for (10 bits a channel, say) and widens 5-6-5 so that white is not white, so these are
// converted here, from masks to channels. Palette, 24-bit and run-length BMPs stay with SDL's reader.

#include "platform/picture_codecs.h"

#include "platform/byte_order.h"

#include <array>
#include <bit>
#include <memory>

namespace platform::codecs {

namespace {

constexpr uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;
constexpr size_t kFileHeader = 14;

bool knownInfoHeader(uint32_t size) {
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

}  // namespace

bool bmpHasMaskedPixels(const uint8_t* d, size_t n) {
    if (n < kFileHeader + 16 || !knownInfoHeader(le32At(d + 14))) return false;
    uint32_t bits = le16At(d + 28);
    return bits == 16 || bits == 32;
}

Picture decodeMaskedBmp(const uint8_t* d, size_t n, std::string& why) {
    if (n < kFileHeader + 40) {
        why = "the BMP picture is cut short or damaged";
        return nullptr;
    }
    const uint32_t headerSize = le32At(d + 14);
    const int64_t width = int32_t(le32At(d + 18));
    const int64_t storedHeight = int32_t(le32At(d + 22));
    const uint32_t bits = le16At(d + 28);
    const uint32_t compression = le32At(d + 30);
    const uint32_t coloursUsed = le32At(d + 46);
    const int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;  // negative: top row first
    if (width <= 0 || height == 0) {
        why = "the BMP picture has no pixels";
        return nullptr;
    }
    if (width * height > kMaxPixels) {
        why = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        return nullptr;
    }

    std::array<uint32_t, 3> masks =
        bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F} : std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    size_t masksAfterHeader = 0;  // bytes of masks between a 40-byte header and the palette
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (headerSize == 40) masksAfterHeader = compression == kBiBitfields ? 12 : 16;
        // The masks follow a 40-byte header's fields, within a longer header or after a short one.
        if (n < kFileHeader + 40 + 12) {
            why = "the BMP picture is cut short or damaged";
            return nullptr;
        }
        for (size_t i = 0; i < 3; ++i) masks[i] = le32At(d + kFileHeader + 40 + 4 * i);
    } else if (compression != kBiRgb) {
        why = "a " + std::to_string(bits) + "-bit BMP picture cannot have compression " + std::to_string(compression);
        return nullptr;
    }
    const Channel r(masks[0]), g(masks[1]), b(masks[2]);
    if ((masks[0] | masks[1] | masks[2]) == 0 || !r.contiguous() || !g.contiguous() || !b.contiguous()) {
        why = "the BMP picture's colour masks are not runs of bits";
        return nullptr;
    }

    uint64_t offset = le32At(d + 10);
    if (offset == 0)  // some writers leave it out; the pixels then follow the header and palette
        offset = kFileHeader + headerSize + masksAfterHeader + uint64_t(coloursUsed) * 4;
    const uint64_t bytesPerPixel = bits / 8;
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    // The last row's padding may be missing, as SDL's reader also allows.
    if (offset + stride * uint64_t(height - 1) + uint64_t(width) * bytesPerPixel > n) {
        why = "the BMP picture is cut short or damaged";
        return nullptr;
    }

    auto surface = std::make_shared<Surface>(int(width), int(height));
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* in = d + offset + stride * uint64_t(storedHeight < 0 ? y : height - 1 - y);
        Pixel* out = surface->row(int(y));
        for (int64_t x = 0; x < width; ++x, in += bytesPerPixel) {
            uint32_t v = bits == 16 ? le16At(in) : le32At(in);
            out[x] = rgb(uint8_t(r(v)), uint8_t(g(v)), uint8_t(b(v)));
        }
    }
    return surface;
}

}  // namespace platform::codecs
