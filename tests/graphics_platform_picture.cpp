// Picture decoding by content, the case-insensitive file lookup, and the writers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <unistd.h>

#include "test_adapters.h"
#include "platform/picture/picture.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first. The casts drop everything above bit 15, so a caller with a wider value has to
// split it first, as le32 does.
void le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// The low half goes first, so 0x57696E20 is stored as 20 6E 69 57. A negative number cast to
// uint32_t keeps its two's complement bytes.
void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

// A BMP file with a BITMAPINFOHEADER, built byte by byte: palette colours as 0x00RRGGBB, pixel data
// exactly as it is stored (bottom row first, rows padded, or the RLE stream).
Bytes bmp(int width, int height, int bits, int compression, std::initializer_list<Pixel> palette, Bytes data) {
    Bytes b;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and four bytes per
    // palette colour: with six colours, 14 + 40 + 24 = 78.
    uint32_t offset = 14 + 40 + uint32_t(palette.size()) * 4;
    b.push_back('B');
    b.push_back('M');
    le32(b, offset + uint32_t(data.size()));
    le32(b, 0);
    le32(b, offset);
    le32(b, 40);
    le32(b, uint32_t(width));
    le32(b, uint32_t(height));
    le16(b, 1);
    le16(b, uint32_t(bits));
    le32(b, uint32_t(compression));
    le32(b, uint32_t(data.size()));
    le32(b, 2835);
    le32(b, 2835);
    // The number of palette entries really stored. Zero would stand for the full table of the bit
    // depth, so for a paletted file the short palettes used here depend on this count.
    le32(b, uint32_t(palette.size()));
    le32(b, 0);
    // Palette entries are stored blue first with a zero fourth byte, the reverse of how the
    // 0x00RRGGBB constants read.
    for (Pixel p : palette) {
        b.push_back(blue(p));
        b.push_back(green(p));
        b.push_back(red(p));
        b.push_back(0);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Each channel is either 0 or 0xFF, so one expected value serves every channel width: 31 of 31 and
// 1023 of 1023 both have to decode to 0xFF. A red and blue mix-up still shows.
constexpr Pixel K = 0x000000, W = 0xFFFFFF, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00;

struct BmpCase {
    const char* what;
    Bytes file;
    int width, height;
    std::vector<Pixel> topDown;  // expected pixels, top row first
};

// Decodes file and compares it with the expected size and pixels (top row first).
void expectDecodesTo(const char* what, const Bytes& file, int width, int height, const std::vector<Pixel>& topDown) {
    // A failed ASSERT leaves only this helper, so a caller's loop goes on to its next case. The
    // null and size checks come first because the pixel loop dereferences p and indexes topDown
    // with the expected width.
    std::string why;
    Picture p = decodePicture(testing_support::kLibraryDecoders, file.data(), file.size(), &why);
    ASSERT_TRUE(p) << what << ": " << why;
    ASSERT_EQ(p->width(), width) << what;
    ASSERT_EQ(p->height(), height) << what;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(p->at(x, y), topDown[size_t(y * width + x)]) << what << " at " << x << "," << y;
}

std::vector<BmpCase> bmpCases() {
    // Index order matters to the traces: in the 4-bit case the bottom row 0x23, 0x40 holds indexes
    // 2, 3, 4, which are R, G, B, and the top row 0x51, 0x00 holds 5, 1, 0, which are Y, W, K. The
    // list's colours live only as long as this variable; bmp copies them into the file bytes
    // before it returns.
    const std::initializer_list<Pixel> six = {K, W, R, G, B, Y};
    // Every stored row is padded to four bytes. In the 1-bit case the bottom row 101 gives R, K, R
    // and the top row 010 gives K, R, K, and the expected list names the top row first.
    return {
        {"1-bit", bmp(3, 2, 1, 0, {K, R}, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}), 3, 2, {K, R, K, R, K, R}},
        {"4-bit", bmp(3, 2, 4, 0, six, {0x23, 0x40, 0, 0, 0x51, 0x00, 0, 0}), 3, 2, {Y, W, K, R, G, B}},
        {"8-bit", bmp(3, 2, 8, 0, six, {2, 3, 4, 0, 5, 1, 0, 0}), 3, 2, {Y, W, K, R, G, B}},
        // Indexes past a palette of two colours are black, as a GIF's past its table are.
        {"8-bit, indexes past the palette", bmp(3, 1, 8, 0, {R, G}, {1, 2, 255, 0}), 3, 1, {G, K, K}},
        {"24-bit",
         bmp(2, 2, 24, 0, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, /**/ 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}), 2, 2,
         {B, W, R, G}},
        // Bottom row: a run of four 1s; top row: three literal pixels (padded to a word) and a run of one 5.
        {"RLE8", bmp(4, 2, 8, 1, six, {4, 1, 0, 0, 0, 3, 2, 3, 4, 0, 1, 5, 0, 1}), 4, 2, {R, G, B, Y, W, W, W, W}},
        // Bottom row: a run of four alternating 1, 2; top row: four literal pixels 3, 4, 5, 0.
        {"RLE4", bmp(4, 2, 4, 2, six, {4, 0x12, 0, 0, 0, 4, 0x34, 0x50, 0, 1}), 4, 2, {G, B, Y, K, W, R, W, R}},
    };
}

TEST(PictureDecode, BmpDepthsAndRunLengthEncodings) {
    for (const auto& c : bmpCases()) expectDecodesTo(c.what, c.file, c.width, c.height, c.topDown);
}

// One white pixel: screen 1 x 1 with a two-colour table, a graphic control extension, one image.
Bytes gif(uint8_t imageWidth) {
    // The colour table holds white, then black. The data bytes 0x44, 1 are three 3-bit codes read
    // from the low end: 4 (clear), 0 (the pixel) and 5 (end). The control extension marks index 0
    // as transparent, yet the pixel is expected to come out white, so transparency must not change
    // the colour.
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
            0x21, 0xF9, 4, 1, 0, 0, 0, 0,
            0x2C, 0, 0, 0, 0, imageWidth, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
}

// The two files differ only in the image width, 1 against 200 on a screen one pixel wide, so the
// refusal can come from nothing else.
TEST(PictureDecode, Gif) {
    Bytes good = gif(1);
    Picture p = decodePicture(testing_support::kLibraryDecoders, good.data(), good.size());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width(), 1);
    EXPECT_EQ(p->at(0, 0), W);
    // An image wider than its screen is refused before the decoder sees it.
    Bytes outside = gif(200);
    std::string why;
    EXPECT_EQ(decodePicture(testing_support::kLibraryDecoders, outside.data(), outside.size(), &why), nullptr);
    EXPECT_FALSE(why.empty());
}

TEST(PictureDecode, BadInputGivesNoPictureAndAReason) {
    Bytes noise = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    // Any entry of the list would do, since all of them have the same 54 bytes of headers and the
    // cut at 30 falls inside those.
    Bytes truncated = bmpCases()[3].file;
    truncated.resize(30);  // inside the info header
    // A header that claims 100000 x 100000 pixels in a file of a few bytes.
    Bytes huge = bmp(100000, 100000, 24, 0, {}, {0, 0, 0, 0});
    // The size claimed by the huge header is 30,000,000,000 bytes of pixels, more than 32 bits can
    // count, so a size check must not be done in 32-bit arithmetic.
    for (const Bytes* bytes : {&noise, &truncated, &huge}) {
        std::string why;
        EXPECT_EQ(decodePicture(testing_support::kLibraryDecoders, bytes->data(), bytes->size(), &why), nullptr);
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    // Null data with size zero has to be accepted as input and give no picture; here the reason is
    // not checked.
    EXPECT_EQ(decodePicture(testing_support::kLibraryDecoders, nullptr, 0, &why), nullptr);
}

// A BMP of any header the format knows: the OS/2 core header (12 bytes), the common 40-byte header (with
// its masks after it for BI_BITFIELDS), or a V4 (108) or V5 (124) header that holds the masks itself.
struct BmpSpec {
    // The tables below fill this aggregate by position, so reordering or inserting members changes
    // every case: {40, 2, 2, 32, 3, masks, {}, data} is header size, width, height, bits,
    // compression, masks, palette, data.
    int headerSize = 40;
    int width = 0, height = 0;  // a negative height stores the top row first
    int bits = 24;
    // 0 is plain RGB, 1 is RLE8, 2 is RLE4 and 3 is BITFIELDS. It is not written for the core
    // header, which has no such field.
    uint32_t compression = 0;
    std::vector<uint32_t> masks;  // red, green, blue (and alpha)
    std::vector<Pixel> palette;
    Bytes data;
};

Bytes bmpFile(const BmpSpec& s) {
    const bool core = s.headerSize == 12;
    // Only the 40-byte header has masks between itself and the palette, and they move the pixel
    // data. Larger headers already count the masks in headerSize, so adding them again would put
    // the offset 12 or 16 bytes too far.
    const bool masksAfter = s.headerSize == 40 && !s.masks.empty();
    const uint32_t entry = core ? 3 : 4;
    // Three examples: a 5-6-5 file with the 40-byte header has its pixels at 14 + 40 + 12 = 66, a
    // core file with four colours at 14 + 12 + 4 * 3 = 38, and a V5 file without a palette at 14 +
    // 124 = 138.
    const uint32_t offset = 14 + uint32_t(s.headerSize) + (masksAfter ? uint32_t(s.masks.size()) * 4 : 0) +
                            uint32_t(s.palette.size()) * entry;
    Bytes b = {'B', 'M'};
    le32(b, offset + uint32_t(s.data.size()));
    le32(b, 0);
    le32(b, offset);
    le32(b, uint32_t(s.headerSize));
    if (core) {
        // The core header stores its dimensions in 16 bits each, so the sizes given with it have
        // to fit there.
        le16(b, uint32_t(s.width));
        le16(b, uint32_t(s.height));
        le16(b, 1);
        le16(b, uint32_t(s.bits));
    } else {
        le32(b, uint32_t(s.width));
        // A negative height goes through the cast as two's complement: -2 becomes FE FF FF FF,
        // which a reader takes as a signed number meaning top row first.
        le32(b, uint32_t(s.height));
        le16(b, 1);
        le16(b, uint32_t(s.bits));
        le32(b, s.compression);
        le32(b, uint32_t(s.data.size()));
        le32(b, 2835);
        le32(b, 2835);
        le32(b, uint32_t(s.palette.size()));
        le32(b, 0);
        if (s.headerSize > 40) {
            // There are always four mask fields here. A spec with three masks gets a zero alpha
            // mask, and one with none gets four zeros, so the fields that follow stay at their
            // places.
            for (size_t i = 0; i < 4; ++i) le32(b, i < s.masks.size() ? s.masks[i] : 0);
            le32(b, 0x57696E20);  // LCS_WINDOWS_COLOR_SPACE ("Win ")
            // The bytes written so far end at 14 + 40 + 16 + 4 = 74. Zeros fill the rest of the
            // header, up to 122 for V4 and 138 for V5, so that the palette or pixels begin where
            // offset says.
            b.resize(14 + size_t(s.headerSize), 0);
        } else {
            for (uint32_t m : s.masks) le32(b, m);
        }
    }
    for (Pixel p : s.palette) {
        b.push_back(blue(p));
        b.push_back(green(p));
        b.push_back(red(p));
        // Core palette entries are three bytes long; a fourth would shift every later colour and
        // contradict the entry size used for offset.
        if (!core) b.push_back(0);
    }
    b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

// No row padding is added. Two 16-bit pixels fill four bytes exactly, but a row with an odd number
// of pixels needs an extra word from the caller.
Bytes words16(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) le16(b, v);
    return b;
}
Bytes words32(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) le32(b, v);
    return b;
}

struct HeaderCase {
    const char* what;
    BmpSpec spec;
    std::vector<Pixel> topDown;  // 2 x 2 expected pixels, top row first
};

// Every kind of direct-colour and palette BMP that Windows draws, 2 x 2 pixels each.
std::vector<HeaderCase> headerCases() {
    // Red sits in the low byte here, the opposite of bgr. The V5 case with compression 0 passes
    // these masks with pixels stored as 0xRRGGBB, so a decoder that applied them anyway would swap
    // red and blue and fail.
    const std::vector<uint32_t> rgba = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    const std::vector<uint32_t> bgr = {0x00FF0000, 0x0000FF00, 0x000000FF};
    // Stored bottom row first: red, green / top row: blue, white (each as the masks place it).
    return {
        {"32-bit BITFIELDS, red in the low byte",
         {40, 2, 2, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {}, words32({0xFF, 0xFF00, 0xFF0000, 0xFFFFFF})},
         {B, W, R, G}},
        {"32-bit BITFIELDS, the usual masks",
         {40, 2, 2, 32, 3, bgr, {}, words32({0xFF0000, 0xFF00, 0xFF, 0xFFFFFF})},
         {B, W, R, G}},
        {"32-bit BITFIELDS, 10 bits a channel",
         {40, 2, 2, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF},
          {}, words32({0x3FF00000, 0x000FFC00, 0x000003FF, 0x3FFFFFFF})},
         {B, W, R, G}},
        {"32-bit BITFIELDS in a V4 header",
         {108, 2, 2, 32, 3, rgba, {}, words32({0xFF, 0xFF00, 0xFF0000, 0xFFFFFF})},
         {B, W, R, G}},
        {"32-bit BITFIELDS in a V5 header, top row first",
         {124, 2, -2, 32, 3, rgba, {}, words32({0xFF, 0xFF00, 0xFF0000, 0xFFFFFF})},
         {R, G, B, W}},
        {"32-bit RGB in a V5 header (its masks unused)",
         {124, 2, 2, 32, 0, rgba, {}, words32({0xFF0000, 0xFF00, 0xFF, 0xFFFFFF})},
         {B, W, R, G}},
        {"32-bit RGB, the fourth byte not alpha",
         {40, 2, 2, 32, 0, {}, {}, words32({0x00FF0000, 0x7F00FF00, 0xFF0000FF, 0x80FFFFFF})},
         {B, W, R, G}},
        {"16-bit RGB (5-5-5)",
         {40, 2, 2, 16, 0, {}, {}, words16({0x7C00, 0x03E0, 0x001F, 0x7FFF})},
         {B, W, R, G}},
        {"16-bit BITFIELDS 5-6-5",
         {40, 2, 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, words16({0xF800, 0x07E0, 0x001F, 0xFFFF})},
         {B, W, R, G}},
        {"16-bit BITFIELDS 5-5-5",
         {40, 2, 2, 16, 3, {0x7C00, 0x03E0, 0x001F}, {}, words16({0x7C00, 0x03E0, 0x001F, 0x7FFF})},
         {B, W, R, G}},
        {"16-bit BITFIELDS 5-6-5 in a V4 header, top row first",
         {108, 2, -2, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, words16({0xF800, 0x07E0, 0x001F, 0xFFFF})},
         {R, G, B, W}},
        {"24-bit, top row first",
         {40, 2, -2, 24, 0, {}, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}},
         {R, G, B, W}},
        {"24-bit in a V5 header",
         {124, 2, 2, 24, 0, {}, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}},
         {B, W, R, G}},
        {"8-bit in a V4 header", {108, 2, 2, 8, 0, {}, {R, G, B, W}, {0, 1, 0, 0, 2, 3, 0, 0}}, {B, W, R, G}},
        {"8-bit OS/2 core header", {12, 2, 2, 8, 0, {}, {R, G, B, W}, {0, 1, 0, 0, 2, 3, 0, 0}}, {B, W, R, G}},
        {"24-bit OS/2 core header",
         {12, 2, 2, 24, 0, {}, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}},
         {B, W, R, G}},
        {"1-bit OS/2 core header", {12, 2, 2, 1, 0, {}, {R, W}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}}, {W, R, R, W}},
        {"4-bit RLE4 in a V4 header", {108, 2, 2, 4, 2, {}, {R, G, B, W}, {2, 0x01, 0, 0, 2, 0x23, 0, 1}},
         {B, W, R, G}},
    };
}

TEST(PictureDecode, EveryBmpHeaderAndMaskLayout) {
    for (const auto& c : headerCases()) {
        Bytes file = bmpFile(c.spec);
        std::string why;
        Picture p = decodePicture(testing_support::kLibraryDecoders, file.data(), file.size(), &why);
        // The case is reported and skipped instead of asserted, so the remaining layouts still run
        // and the pixel loop never touches a missing or smaller picture.
        if (!p || p->width() != 2 || p->height() != 2) {
            ADD_FAILURE() << c.what << ": " << (p ? "not 2 x 2" : why);
            continue;
        }
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(p->at(x, y), c.topDown[size_t(y * 2 + x)]) << c.what << " at " << x << "," << y;
    }
}

TEST(PictureDecode, NarrowMasksSpreadOverTheWholeChannel) {
    // 5-6-5: a channel's high bits are repeated in its low ones, so that the largest value is full scale.
    Bytes file = bmpFile({40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, words16({0x8410, 0x0821, 0, 0})});
    std::string why;
    Picture p = decodePicture(testing_support::kLibraryDecoders, file.data(), file.size(), &why);
    ASSERT_TRUE(p) << why;
    // 0x8410 splits into red 16, green 32, blue 16. Five bits widen as 16 << 3 | 16 >> 2 = 0x84
    // and six bits as 32 << 2 | 32 >> 4 = 0x82.
    EXPECT_EQ(p->at(0, 0), 0x848284u);
    // 0x0821 has the value 1 in each channel. The repeated high bits are zero, leaving 1 << 3 = 8
    // for red and blue and 1 << 2 = 4 for green.
    EXPECT_EQ(p->at(1, 0), 0x080408u);
}

TEST(PictureDecode, DamagedBmpGivesNoPicture) {
    const std::vector<uint32_t> masks = {0xFF, 0xFF00, 0xFF0000};
    Bytes farOffset = bmpFile({40, 2, 2, 32, 3, masks, {}, words32({1, 2, 3, 4})});
    // Byte 11 is the second byte of the pixel offset field at 10 to 13. The offset 14 + 40 + 12 =
    // 66 (0x42) becomes 0xFF42 = 65346, in a file of 82 bytes.
    farOffset[11] = 0xFF;  // the pixels begin past the end of the file
    // Each entry has a single defect. In the 16-bit one, rows of three pixels take 6 bytes padded
    // to 8, so the last pixel ends at byte 8 + 8 + 6 = 22 while ten words supply 20.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"32-bit, one pixel short", bmpFile({40, 2, 2, 32, 3, masks, {}, words32({1, 2, 3})})},
        {"16-bit, one pixel short", bmpFile({40, 3, 3, 16, 0, {}, {}, words16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})})},
        {"masks that are not runs of bits", bmpFile({40, 2, 2, 32, 3, {0xF0F, 0xF0F0, 0xFF0000}, {}, Bytes(16, 0)})},
        {"no masks at all", bmpFile({40, 2, 2, 32, 3, {0, 0, 0}, {}, Bytes(16, 0)})},
        {"masks cut off", [&] {
             Bytes f = bmpFile({40, 2, 2, 32, 3, masks, {}, {}});
             // Six of the twelve mask bytes remain, so the file ends in the middle of the second
             // mask.
             f.resize(14 + 40 + 6);
             return f;
         }()},
        {"a row of 70000 pixels in 4 bytes", bmpFile({40, 70000, 1, 32, 3, masks, {}, words32({1})})},
        {"no pixels", bmpFile({40, 0, 2, 32, 3, masks, {}, {}})},
        {"32 bits run-length encoded", bmpFile({40, 2, 2, 32, 1, {}, {}, Bytes(16, 0)})},
        {"pixels past the end", farOffset},
        {"a header of no known size",
         [] {
             Bytes f = bmpFile({40, 2, 2, 24, 0, {}, {}, Bytes(16, 0)});
             // Byte 14 is the low byte of the header size. The fields behind it stay laid out for
             // 40 bytes, so only the declared size is wrong.
             f[14] = 44;
             return f;
         }()},
        // 4000 x 4000 pixels declared in a few bytes: refused before memory is taken for them.
        {"24-bit rows missing", bmpFile({40, 4000, 4000, 24, 0, {}, {}, Bytes(16, 0)})},
        {"8-bit rows missing", bmpFile({40, 4000, 4000, 8, 0, {}, {R, G}, Bytes(16, 0)})},
    };
    for (const auto& [what, bytes] : cases) {
        std::string why;
        EXPECT_EQ(decodePicture(testing_support::kLibraryDecoders, bytes.data(), bytes.size(), &why), nullptr) << what;
        EXPECT_FALSE(why.empty()) << what;
    }
}

// The checksum that ends each PNG chunk, computed bit by bit. 0u - (c & 1) is all ones when the
// low bit is set and zero otherwise, so the polynomial is applied only for a set bit.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = ~0u;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c >> 1 ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
void be32(Bytes& b, uint32_t v) {
    // PNG numbers and the zlib checksum are big-endian, unlike the BMP and GIF fields. The shift
    // has to be signed for the loop to end after 0.
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

// One PNG chunk; a length other than the body's says what a damaged file claims.
void chunk(Bytes& png, const char* type, const Bytes& body, int64_t length = -1) {
    // Only the written length changes; the body is appended whole either way. The parameter is 64
    // bits wide so that a claim such as 0xFFFFFFF0 stays positive and is not taken for the -1 that
    // means the real size.
    be32(png, length < 0 ? uint32_t(body.size()) : uint32_t(length));
    // The checksum covers the type and the body but not the length, so a chunk with a false length
    // still carries the right checksum for its real bytes and only the length is at fault.
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    be32(png, crc32(png.data() + start, png.size() - start));
}

// A zlib stream of stored (uncompressed) blocks: the rows as they are, filter bytes included.
Bytes zlibStored(const Bytes& raw) {
    Bytes z = {0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so empty input still gets a final block; a stream without one
    // would never end for a reader.
    do {
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        // The low bit marks the last block, and the zero bits above it select the stored type. A
        // block's length is a 16-bit field, hence the limit of 65535 bytes.
        z.push_back(at + n == raw.size() ? 1 : 0);
        le16(z, uint32_t(n));
        // The length is followed by its one's complement, which a decoder compares with it.
        le16(z, uint32_t(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the uncompressed bytes, with a starting at 1: the single byte 1 gives a = 2, b
    // = 2 and the checksum 0x00020002. It is stored high byte first, although the block lengths
    // are low byte first.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, b << 16 | a);
    return z;
}

Bytes pngSignature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }
// The body is 13 bytes, a length that the checksum damage further down counts on. The two zeros
// are the compression and filter methods. Depth and colour type are not checked, so invalid pairs
// can be written too.
Bytes ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, uint8_t interlace = 0) {
    Bytes b;
    be32(b, width);
    be32(b, height);
    b.insert(b.end(), {depth, colourType, 0, 0, interlace});
    return b;
}

// A whole PNG: header, the chunks given (PLTE, tRNS, ...), one IDAT of the raw rows, IEND.
Bytes png(const Bytes& header, const Bytes& raw, std::initializer_list<std::pair<const char*, Bytes>> chunks = {}) {
    Bytes file = pngSignature();
    chunk(file, "IHDR", header);
    // The extra chunks go in before the image data, where a palette has to be for the rows to be
    // decoded with it.
    for (const auto& [type, body] : chunks) chunk(file, type, body);
    chunk(file, "IDAT", zlibStored(raw));
    chunk(file, "IEND", {});
    return file;
}

struct PngCase {
    const char* what;
    Bytes file;
    int width, height;
    std::vector<Pixel> topDown;  // top row first
};

std::vector<PngCase> pngCases() {
    // PNG palettes are red first, so the entries are R, G, B, W. The 2-bit rows 00 01 and 10 11
    // pick them in that order, and the tRNS chunk that makes all four transparent must leave the
    // colours alone.
    const Bytes palette = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // Each row begins with a filter byte of 0, and in the interlaced case so does each row of a
    // pass. In the 16-bit case red is 0xFF12 and expected as 0xFF, which means keeping the high
    // byte: scaling, 65298 / 257, would give 254.
    return {
        {"8-bit RGB", png(ihdr(2, 2, 8, 2), {0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         2, 2, {R, G, B, W}},
        {"2-bit palette, its transparency unused", png(ihdr(2, 2, 2, 3), {0, 0b00010000, 0, 0b10110000},
                                                       {{"PLTE", palette}, {"tRNS", {0, 0, 0, 0}}}),
         2, 2, {R, G, B, W}},
        {"8-bit grey", png(ihdr(2, 2, 8, 0), {0, 0, 0xFF, 0, 0x80, 0x40}), 2, 2, {K, W, 0x808080, 0x404040}},
        {"8-bit RGBA, colour kept where alpha is 0",
         png(ihdr(2, 2, 8, 6), {0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0x80, 0, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0x10}),
         2, 2, {R, G, B, W}},
        {"16-bit RGB", png(ihdr(2, 1, 16, 2), {0, 0xFF, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}), 2, 1, {R, B}},
        {"8-bit grey and alpha", png(ihdr(1, 2, 8, 4), {0, 0xFF, 0, 0, 0x80, 0xFF}), 1, 2, {W, 0x808080}},
        // Adam7 on 2 x 2: pass 1 holds (0,0), pass 6 holds (1,0), pass 7 the bottom row.
        {"interlaced RGB",
         png(ihdr(2, 2, 8, 2, 1), {0, 0xFF, 0, 0, /**/ 0, 0, 0xFF, 0, /**/ 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         2, 2, {R, G, B, W}},
    };
}

TEST(PictureDecode, PngColourTypes) {
    for (const auto& c : pngCases()) expectDecodesTo(c.what, c.file, c.width, c.height, c.topDown);
}

TEST(PictureDecode, DamagedPngGivesNoPictureAndNeverHangs) {
    const Bytes header = ihdr(2, 2, 8, 2);
    const Bytes raw = {0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    struct Chunk {
        const char* type;
        Bytes body;
        int64_t length = -1;
    };
    // Chunks are written in exactly the order given, with nothing added after them, so a file can
    // lack its end or its header or have them out of order, which png() does not allow.
    auto file = [](std::initializer_list<Chunk> chunks) {
        Bytes f = pngSignature();
        for (const Chunk& c : chunks) chunk(f, c.type, c.body, c.length);
        return f;
    };
    // Takes the file by value, so good stays intact for the next case. XOR with a nonzero value is
    // certain to change the byte.
    auto flipped = [](Bytes f, size_t at) {
        f[at] ^= 0x55;
        return f;
    };
    const Bytes good = png(header, raw);
    // The header checksum starts after the signature (8), length and type (8) and body (13), at
    // byte 29. The last 12 bytes are the empty IEND chunk, so the byte before them ends the image
    // data's checksum. Seven raw bytes are one row of two: a filter byte and two RGB pixels.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"a text chunk that claims to run far past the end",
         file({{"IHDR", header}, {"tEXt", {'a', 0, 'b'}, 0x7FFFFF00}})},
        {"a text chunk a little longer than the file",
         file({{"IHDR", header}, {"tEXt", {'a', 0, 'b'}, 1000}, {"IDAT", zlibStored(raw)}, {"IEND", {}}})},
        {"an unknown chunk past the end", file({{"IHDR", header}, {"zzZz", {1, 2, 3}, 500}})},
        {"image data past the end", file({{"IHDR", header}, {"IDAT", zlibStored(raw), 0x100000}})},
        {"a length beyond 2^31", file({{"IHDR", header}, {"IDAT", zlibStored(raw), 0xFFFFFFF0}})},
        {"no header first", file({{"IDAT", zlibStored(raw)}, {"IHDR", header}, {"IEND", {}}})},
        {"compressed data that is not zlib", file({{"IHDR", header}, {"IDAT", {0x12, 0x34, 0x56}}, {"IEND", {}}})},
        {"a bad header checksum", flipped(good, 8 + 8 + 13)},
        {"a bad image data checksum", flipped(good, good.size() - 12 - 1)},
        {"rows missing", png(header, Bytes(raw.begin(), raw.begin() + 7))},
        {"a palette image without a palette", png(ihdr(2, 2, 8, 3), {0, 0, 0, 0, 0, 0})},
        {"a bit depth that does not exist", png(ihdr(2, 2, 3, 2), raw)},
        {"no pixels", png(ihdr(0, 2, 8, 2), {0, 0})},
        {"4000 x 4000 pixels in a few bytes", png(ihdr(4000, 4000, 8, 2), raw)},
    };
    for (const auto& [what, bytes] : cases) {
        std::string why;
        EXPECT_EQ(decodePicture(testing_support::kLibraryDecoders, bytes.data(), bytes.size(), &why), nullptr) << what;
        EXPECT_FALSE(why.empty()) << what;
    }
}

// LZW codes packed as a GIF stores them: each code `width` bits, low bit first, in sub-blocks.
Bytes lzwCodes(std::initializer_list<std::pair<uint32_t, int>> codes) {
    Bytes packed;
    uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        // Fewer than eight bits are pending here, so the new code goes in just above them. The
        // caller gives each width, since the width a reader expects grows as its table fills.
        bits |= code << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8) packed.push_back(uint8_t(bits));
    }
    // The last partial byte is padded with zero bits at the top.
    if (count > 0) packed.push_back(uint8_t(bits));
    return packed;
}

// Pixels as LZW codes that never build on each other: each is a literal, with a clear code before the
// table could grow past the first code width.
Bytes lzwLiterals(int codeSize, const Bytes& indices) {
    const uint32_t clear = 1u << codeSize;
    const int width = codeSize + 1;
    // Each literal after the first following a clear adds a table entry, and the width would grow
    // once entry 2 * clear is next. With code size 2 the run is 1, a clear before every pixel;
    // with 8 it is 253. clear - 3 is unsigned, so codeSize has to be at least 2.
    const size_t run = std::max<size_t>(1, clear - 3);
    Bytes packed;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t code) {
        bits |= code << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8) packed.push_back(uint8_t(bits));
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        // Index 0 meets the condition too, so the stream opens with a clear code. The pixels 0, 1,
        // 2, 3 at code size 2 become 4 0 4 1 4 2 4 3 5, nine codes of three bits in four bytes.
        if (i % run == 0) put(clear);
        put(indices[i]);
    }
    put(clear + 1);
    if (count > 0) packed.push_back(uint8_t(bits));
    return packed;
}

struct GifSpec {
    // Filled by position in the tables below, so the member order is fixed by them. The screen and
    // the image rectangle are separate because the picture takes its size from the image.
    int screenWidth = 0, screenHeight = 0;
    std::vector<Pixel> global;  // a power of two entries, or none
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<Pixel> local;
    // Written as it stands, without regard to the colour tables or to the codes in lzw, which lets
    // the damaged files declare sizes 0 and 9.
    int codeSize = 2;
    Bytes lzw;  // the image data, before it is cut into sub-blocks
};

Bytes gifFile(const GifSpec& s) {
    auto tableBits = [](size_t entries) {
        // The size field holds n for a table of 2 << n colours: 2 gives 0, 4 gives 1 and 256 gives
        // 7. Any other count would be rounded up and make a reader take later bytes for colours.
        int bits = 0;
        while ((size_t(2) << bits) < entries) ++bits;
        return uint8_t(bits);
    };
    auto table = [](Bytes& b, const std::vector<Pixel>& colours) {
        for (Pixel p : colours) b.insert(b.end(), {red(p), green(p), blue(p)});
    };
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    le16(b, uint32_t(s.screenWidth));
    le16(b, uint32_t(s.screenHeight));
    b.insert(b.end(), {uint8_t(s.global.empty() ? 0 : 0x80 | tableBits(s.global.size())), 0, 0});
    table(b, s.global);
    b.insert(b.end(), {0x21, 0xFE, 3, 'h', 'i', '!', 0});  // a comment before the image
    b.push_back(0x2C);
    le16(b, uint32_t(s.left));
    le16(b, uint32_t(s.top));
    le16(b, uint32_t(s.width));
    le16(b, uint32_t(s.height));
    // Bit 7 announces a local table and bit 6 interlacing. With four local colours and no
    // interlacing the byte is 0x81.
    b.push_back(uint8_t((s.local.empty() ? 0 : 0x80 | tableBits(s.local.size())) | (s.interlaced ? 0x40 : 0)));
    table(b, s.local);
    b.push_back(uint8_t(s.codeSize));
    // A sub-block's length is one byte, hence steps of 255. The zero length that ends the list is
    // written after the loop, so empty data still gives a well-formed, empty list.
    for (size_t at = 0; at < s.lzw.size(); at += 255) {
        size_t n = std::min<size_t>(255, s.lzw.size() - at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), s.lzw.begin() + long(at), s.lzw.begin() + long(at + n));
    }
    b.insert(b.end(), {0, 0x3B});
    return b;
}

TEST(PictureDecode, GifTablesInterlaceAndPlacement) {
    const std::vector<Pixel> four = {R, G, B, W};
    std::vector<Pixel> ramp(256);
    // Red rises while green falls, so each index has a colour of its own: 200 is (200, 55, 7) and
    // 17 is (17, 238, 7).
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = rgb(uint8_t(i), uint8_t(255 - i), 7);
    struct Case {
        const char* what;
        GifSpec spec;
        std::vector<Pixel> topDown;
    };
    const std::vector<Case> cases = {
        {"the global table", {2, 2, four, 0, 0, 2, 2, false, {}, 2, lzwLiterals(2, {0, 1, 2, 3})}, {R, G, B, W}},
        {"a local table over the global one",
         {2, 2, {K, K}, 0, 0, 2, 2, false, four, 2, lzwLiterals(2, {3, 2, 1, 0})}, {W, B, G, R}},
        {"an image placed inside its screen",
         {5, 4, four, 3, 2, 2, 2, false, {}, 2, lzwLiterals(2, {0, 1, 2, 3})}, {R, G, B, W}},
        // Rows stored in the order of the four passes: 0, 4, 2, then 1, 3.
        {"interlaced", {1, 5, four, 0, 0, 1, 5, true, {}, 2, lzwLiterals(2, {0, 1, 2, 3, 0})}, {R, W, B, R, G}},
        {"8-bit codes", {2, 1, ramp, 0, 0, 2, 1, false, {}, 8, lzwLiterals(8, {200, 17})}, {ramp[200], ramp[17]}},
    };
    // The expected size is that of the image and not of the screen: the 2 x 2 image at (3, 2) on a
    // 5 x 4 screen decodes to a 2 x 2 picture without a border.
    for (const auto& c : cases) expectDecodesTo(c.what, gifFile(c.spec), c.spec.width, c.spec.height, c.topDown);
}

TEST(PictureDecode, DamagedGifGivesNoPicture) {
    const std::vector<Pixel> four = {R, G, B, W};
    auto image = [&](int codeSize, Bytes lzw) { return gifFile({8, 8, four, 0, 0, 8, 8, false, {}, codeSize, lzw}); };
    // Codes that make two table entries each other's prefix: a decoder that follows them without a bound
    // runs off its stack.
    const Bytes loop = lzwCodes({{4, 3}, {0, 3}, {0, 3}, {0, 3}, {10, 4}, {9, 4}, {0, 4}, {9, 4}});
    const Bytes loopFromZero = lzwCodes({{1, 1}, {0, 1}, {0, 1}, {0, 2}, {7, 3}, {6, 3}, {0, 3}, {6, 4}});
    Bytes cut = image(2, lzwLiterals(2, Bytes(64, 1)));
    // 64 pixels make 129 codes of three bits, 49 bytes in one sub-block. Cutting 20 bytes takes
    // the two closing bytes and 18 of the data, so the sub-block still claims 49 while 31 are
    // left.
    cut.resize(cut.size() - 20);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"LZW minimum code size 0", image(0, loopFromZero)},
        {"LZW codes that loop", image(2, loop)},
        {"LZW minimum code size 9", image(9, lzwLiterals(8, Bytes(64, 1)))},
        {"image data cut short", cut},
        {"codes that end before the last row", image(2, lzwLiterals(2, Bytes(60, 1)))},
        {"no colour table", gifFile({2, 1, {}, 0, 0, 2, 1, false, {}, 2, lzwLiterals(2, {0, 1})})},
        {"no image", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
        {"4000 x 4000 pixels in a few bytes",
         gifFile({4000, 4000, four, 0, 0, 4000, 4000, false, {}, 2, lzwLiterals(2, {0, 1})})},
    };
    for (const auto& [what, bytes] : cases) {
        std::string why;
        EXPECT_EQ(decodePicture(testing_support::kLibraryDecoders, bytes.data(), bytes.size(), &why), nullptr) << what;
        EXPECT_FALSE(why.empty()) << what;
    }
}

// A scratch folder that the test makes its current directory, as the game's is.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the directory changes, because TearDown needs it to go back. The process id
        // in the folder name keeps test processes that run at the same time out of each other's
        // files.
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("morvane_pictures_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leaving the folder comes before deleting it; otherwise the process would be left in a
        // directory that no longer exists, and later relative paths would fail.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static Surface sample() {
        Surface s(5, 3);
        // The largest values are 240, 200 and 160, so no channel wraps, and all 15 pixels differ,
        // which exposes flipped rows or swapped channels. Five pixels are 15 bytes in a 24-bit
        // BMP, so row padding is exercised too.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) s.set(x, y, rgb(uint8_t(x * 60), uint8_t(y * 100), uint8_t(x * y * 20)));
        return s;
    }
    static void expectSame(const Surface& a, const Surface& b) {
        ASSERT_EQ(a.width(), b.width());
        ASSERT_EQ(a.height(), b.height());
        EXPECT_EQ(a.pixels(), b.pixels());
    }
    fs::path old_, dir_;
};

TEST_F(PictureFiles, PngAndBmp24RoundTripWhateverTheExtension) {
    Surface s = sample();
    // Both files carry an extension that names no picture format, so the loader has to tell PNG
    // from BMP by the content.
    ASSERT_TRUE(platform::writePng(s, "Sky.QUV"));
    ASSERT_TRUE(writeBmp24(s, "ground.quv"));
    std::string why;
    Picture png = testing_support::loadPictureFile("sky.quv", &why);  // another letter case than on disk
    ASSERT_TRUE(png) << why;
    expectSame(*png, s);
    Picture bmp24 = testing_support::loadPictureFile("GROUND.quv", &why);
    ASSERT_TRUE(bmp24) << why;
    expectSame(*bmp24, s);
}

TEST_F(PictureFiles, Bmp4MapsToTheNearestPaletteColour) {
    // Entries 0 and 3 to 15 stay black, so a dark pixel may map to any of them and still reads
    // back as 0x000000.
    std::array<Pixel, 16> palette{};
    palette[1] = 0xFF0000;
    palette[2] = 0x0000FF;
    Surface s(3, 1);
    s.set(0, 0, 0xF01010);  // near red
    s.set(1, 0, 0x1010E0);  // near blue
    s.set(2, 0, 0x202020);  // near black
    ASSERT_TRUE(writeBmp4(s, "p.bmp", palette));
    Picture p = testing_support::loadPictureFile("p.bmp");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->at(0, 0), 0xFF0000u);
    EXPECT_EQ(p->at(1, 0), 0x0000FFu);
    EXPECT_EQ(p->at(2, 0), 0x000000u);
    // File header, info header, 16 palette entries of four bytes, and one row: three 4-bit pixels
    // take two bytes, padded to four, 122 bytes in all.
    EXPECT_EQ(fs::file_size("p.bmp"), 14u + 40u + 64u + 4u);
}

TEST_F(PictureFiles, MissingOrTruncatedFileGivesNoPicture) {
    std::string why;
    EXPECT_EQ(testing_support::loadPictureFile("none.quv", &why), nullptr);
    EXPECT_NE(why.find("none.quv"), std::string::npos);

    ASSERT_TRUE(platform::writePng(sample(), "cut.quv"));
    fs::resize_file("cut.quv", fs::file_size("cut.quv") / 2);
    // Without this the message from the missing file would still be there, and the last check
    // would pass even if the cut file gave no reason.
    why.clear();
    EXPECT_EQ(testing_support::loadPictureFile("cut.quv", &why), nullptr);
    EXPECT_FALSE(why.empty());
}

}  // namespace
