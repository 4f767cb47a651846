// Picture seeds: tiny BMP (every depth the reader knows, RLE and bit fields), GIF, PNG and JPEG files.
// Each is decoded once here, so a seed that the decoders refuse stops the build instead of starting a
// fuzz run from nothing.

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>

#include "backends/adapters.h"
#include "platform/picture/picture.h"
#include "seeds.h"

namespace seeds {
namespace {

using platform::Pixel;
using platform::rgb;

constexpr Pixel kColours[16] = {
    rgb(0, 0, 0),       rgb(255, 255, 255), rgb(200, 30, 40),   rgb(30, 160, 60), rgb(40, 60, 200),   rgb(240, 220, 20),
    rgb(20, 200, 210),  rgb(190, 40, 180),  rgb(128, 128, 128), rgb(90, 50, 20),  rgb(250, 150, 120), rgb(10, 80, 90),
    rgb(160, 200, 240), rgb(60, 60, 60),    rgb(220, 220, 220), rgb(100, 0, 50),
};

// The picture every seed shows: colour indexes in diagonal bands, so rows differ and runs exist.
int indexAt(int x, int y, int colours) { return (x / 2 + y) % colours; }
Pixel colourAt(int x, int y) { return kColours[indexAt(x, y, 16)]; }

platform::Surface testSurface(int w, int h) {
    platform::Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.set(x, y, colourAt(x, y));
    return s;
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.empty()) fail("cannot read back " + path.string());
    return b;
}

// Decodes the seed; when pixels are given (top row first) they must come out exactly.
void check(const std::string& name, const Bytes& b, int w, int h, const std::vector<Pixel>& pixels = {}) {
    std::string why;
    platform::Picture p = platform::decodePicture(platform::codecs::libraryDecoders(), b.data(), b.size(), &why);
    if (!p) fail("picture seed " + name + " does not decode: " + why);
    if (p->width() != w || p->height() != h)
        fail("picture seed " + name + " decodes as " + std::to_string(p->width()) + " x " +
             std::to_string(p->height()));
    if (!pixels.empty() && p->pixels() != pixels) fail("picture seed " + name + " decodes to other pixels");
}

void keep(Folder& out, const std::string& name, const Bytes& b, int w, int h, const std::vector<Pixel>& pixels = {}) {
    check(name, b, w, h, pixels);
    out.add(name, b);
}

std::vector<Pixel> expected(int w, int h, int colours) {
    std::vector<Pixel> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(kColours[indexAt(x, y, colours)]);
    return px;
}

// ---- BMP ----

struct BmpSpec {
    int width = 0, height = 0;  // height < 0: top row first
    int bits = 24;
    uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    int paletteEntries = 0;
    uint32_t infoSize = 40;           // 12 (OS/2 core), 40, 108 (V4), 124 (V5)
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha for bit fields
};

Bytes bmp(const BmpSpec& s, const Bytes& image) {
    Bytes info;
    const bool core = s.infoSize == 12;
    le32(info, s.infoSize);
    if (core) {
        le16(info, uint32_t(s.width));
        le16(info, uint32_t(s.height));
        le16(info, 1);
        le16(info, uint32_t(s.bits));
    } else {
        le32(info, uint32_t(s.width));
        le32(info, uint32_t(s.height));
        le16(info, 1);
        le16(info, uint32_t(s.bits));
        le32(info, s.compression);
        le32(info, uint32_t(image.size()));
        le32(info, 2835);
        le32(info, 2835);
        le32(info, uint32_t(s.paletteEntries));
        le32(info, 0);
        if (s.infoSize >= 108) {
            for (uint32_t m : s.masks) le32(info, m);
            text(info, "BGRs");
            info.resize(s.infoSize, 0);  // colour space end points, gamma, V5's intent and profile
        } else if (s.compression == 3) {
            for (int i = 0; i < 3; ++i) le32(info, s.masks[size_t(i)]);  // the masks follow the header
        }
    }
    Bytes palette;
    for (int i = 0; i < s.paletteEntries; ++i) {
        Pixel c = kColours[i % 16];
        palette.push_back(platform::blue(c));
        palette.push_back(platform::green(c));
        palette.push_back(platform::red(c));
        if (!core) palette.push_back(0);
    }
    Bytes out;
    const uint32_t offset = uint32_t(14 + info.size() + palette.size());
    text(out, "BM");
    le32(out, uint32_t(offset + image.size()));
    le32(out, 0);
    le32(out, offset);
    append(out, info);
    append(out, palette);
    append(out, image);
    return out;
}

// Rows bottom-up (unless top-down), each padded to four bytes; pixel(x, y) gives the bits of one pixel.
template <typename F>
Bytes packRows(int w, int h, int bits, bool topDown, F pixel) {
    Bytes image;
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        Bytes row;
        uint32_t acc = 0;
        int filled = 0;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = pixel(x, y);
            if (bits >= 8) {
                for (int i = 0; i < bits / 8; ++i) row.push_back(uint8_t(v >> (8 * i)));
                continue;
            }
            acc = acc << bits | v;
            filled += bits;
            if (filled == 8) {
                row.push_back(uint8_t(acc));
                acc = 0;
                filled = 0;
            }
        }
        if (filled) row.push_back(uint8_t(acc << (8 - filled)));
        row.resize((row.size() + 3) & ~size_t(3), 0);
        append(image, row);
    }
    return image;
}

// RLE8 and RLE4 rows: runs of equal indexes, an absolute stretch for the rest, a delta over one row.
Bytes rle(int w, int h, bool four) {
    Bytes image;
    const int colours = 16;
    for (int y = h - 1; y >= 0; --y) {
        if (y == 1) {  // this row is skipped by a delta: it keeps index 0 (rows 0 and 1 then differ)
            image.insert(image.end(), {0, 2, 0, 1});
            continue;
        }
        int x = 0;
        if (y % 2 == 0) {
            // Encoded runs: in RLE4 a run alternates its two nibbles; pairs are equal here.
            while (x < w) {
                int run = std::min(2, w - x);
                const uint8_t i = uint8_t(indexAt(x, y, colours));
                image.push_back(uint8_t(run));
                image.push_back(four ? uint8_t(i << 4 | i) : i);
                x += run;
            }
        } else {
            // Absolute mode (at least three pixels), padded to a 16-bit boundary.
            image.push_back(0);
            image.push_back(uint8_t(w));
            Bytes body;
            for (int i = 0; i < w; ++i) {
                const uint8_t v = uint8_t(indexAt(i, y, colours));
                if (!four)
                    body.push_back(v);
                else if (i % 2 == 0)
                    body.push_back(uint8_t(v << 4));
                else
                    body.back() |= v;
            }
            if (body.size() & 1) body.push_back(0);
            append(image, body);
        }
        if (y > 0) image.insert(image.end(), {0, 0});  // end of line
    }
    image.insert(image.end(), {0, 1});  // end of bitmap
    return image;
}

std::vector<Pixel> rleExpected(int w, int h) {
    std::vector<Pixel> px = expected(w, h, 16);
    for (int x = 0; x < w; ++x) px[size_t(1 * w + x)] = kColours[0];
    // Rows read as runs of two: the second pixel of a pair repeats the first.
    for (int y = 0; y < h; y += 2)
        for (int x = 1; x < w; x += 2) px[size_t(y * w + x)] = px[size_t(y * w + x - 1)];
    return px;
}

void bmpSeeds(Folder& out) {
    const int w = 7, h = 5;
    auto index = [](int colours) { return [colours](int x, int y) { return uint32_t(indexAt(x, y, colours)); }; };
    auto bgr = [](int x, int y) {
        const Pixel c = colourAt(x, y);
        return uint32_t(platform::blue(c)) | uint32_t(platform::green(c)) << 8 | uint32_t(platform::red(c)) << 16;
    };
    keep(out, "bmp1.bmp", bmp({w, h, 1, 0, 2}, packRows(w, h, 1, false, index(2))), w, h, expected(w, h, 2));
    keep(out, "bmp4.bmp", bmp({w, h, 4, 0, 16}, packRows(w, h, 4, false, index(16))), w, h, expected(w, h, 16));
    keep(out, "bmp8.bmp", bmp({w, h, 8, 0, 12}, packRows(w, h, 8, false, index(12))), w, h, expected(w, h, 12));
    keep(out, "bmp8-top-down.bmp", bmp({w, -h, 8, 0, 16}, packRows(w, h, 8, true, index(16))), w, h,
         expected(w, h, 16));
    keep(out, "bmp8-os2.bmp", bmp({w, h, 8, 0, 16, 12}, packRows(w, h, 8, false, index(16))), w, h, expected(w, h, 16));
    keep(out, "bmp24.bmp", bmp({w, h, 24}, packRows(w, h, 24, false, bgr)), w, h, expected(w, h, 16));
    keep(out, "bmp-rle8.bmp", bmp({w, h, 8, 1, 16}, rle(w, h, false)), w, h, rleExpected(w, h));
    keep(out, "bmp-rle4.bmp", bmp({w, h, 4, 2, 16}, rle(w, h, true)), w, h, rleExpected(w, h));
    keep(out, "bmp32-bitfields.bmp",
         bmp({w, h, 32, 3, 0, 40, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}}, packRows(w, h, 32, false, bgr)), w, h,
         expected(w, h, 16));
    keep(out, "bmp32-v5-alpha.bmp",
         bmp({w, h, 32, 3, 0, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
             packRows(w, h, 32, false, [&](int x, int y) { return bgr(x, y) | uint32_t(x * 36) << 24; })),
         w, h, expected(w, h, 16));
    auto rgb565 = [&](int x, int y) {
        const Pixel c = colourAt(x, y);
        return uint32_t(platform::red(c) >> 3) << 11 | uint32_t(platform::green(c) >> 2) << 5 | platform::blue(c) >> 3;
    };
    keep(out, "bmp16-565.bmp",
         bmp({w, h, 16, 3, 0, 40, {0xF800, 0x07E0, 0x001F, 0}}, packRows(w, h, 16, false, rgb565)), w, h);
    auto rgb555 = [&](int x, int y) {
        const Pixel c = colourAt(x, y);
        return uint32_t(platform::red(c) >> 3) << 10 | uint32_t(platform::green(c) >> 3) << 5 | platform::blue(c) >> 3;
    };
    keep(out, "bmp16-555.bmp", bmp({w, h, 16}, packRows(w, h, 16, false, rgb555)), w, h);

    // The repo's own writers, as the demo's pictures are made.
    const platform::Surface s = testSurface(9, 4);
    std::array<Pixel, 16> palette;
    std::copy(std::begin(kColours), std::end(kColours), palette.begin());
    for (auto [name, ok] :
         {std::pair{"writer24.bmp", platform::writeBmp24(s, (out.path() / "writer24.bmp").string())},
          std::pair{"writer4.bmp", platform::writeBmp4(s, (out.path() / "writer4.bmp").string(), palette)}}) {
        if (!ok) fail(std::string("cannot write ") + name);
        keep(out, name, readFile(out.path() / name), 9, 4, s.pixels());
    }
}

// ---- GIF ----

// LZW as GIF has it: codes grow from minimum + 1 bits up to 12, a clear code starts afresh.
Bytes lzw(const std::vector<uint8_t>& indexes, int minimumCodeSize) {
    const int clear = 1 << minimumCodeSize, end = clear + 1;
    Bytes packed;
    uint32_t acc = 0;
    int accBits = 0;
    int codeSize = minimumCodeSize + 1;
    auto emit = [&](int code) {
        acc |= uint32_t(code) << accBits;
        accBits += codeSize;
        while (accBits >= 8) {
            packed.push_back(uint8_t(acc));
            acc >>= 8;
            accBits -= 8;
        }
    };
    std::map<std::pair<int, int>, int> table;
    int next = end + 1;
    emit(clear);
    int prefix = indexes.empty() ? -1 : indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        const int k = indexes[i];
        auto found = table.find({prefix, k});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) {
            table[{prefix, k}] = next++;
            // The decoder adds its entry one code later: it widens its codes once it has handed out the
            // last code of the current width, which is when the encoder has gone one past it.
            if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
        } else {
            emit(clear);
            table.clear();
            next = end + 1;
            codeSize = minimumCodeSize + 1;
        }
        prefix = k;
    }
    if (prefix >= 0) emit(prefix);
    emit(end);
    if (accBits) packed.push_back(uint8_t(acc));
    // Sub-blocks of at most 255 bytes, then the empty one.
    Bytes out{uint8_t(minimumCodeSize)};
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), packed.begin() + long(i), packed.begin() + long(i + n));
    }
    out.push_back(0);
    return out;
}

void gifPalette(Bytes& out, int sizeBits) {
    for (int i = 0; i < (1 << (sizeBits + 1)); ++i) {
        const Pixel c = kColours[i % 16];
        out.insert(out.end(), {platform::red(c), platform::green(c), platform::blue(c)});
    }
}

struct GifImage {
    int left = 0, top = 0, w = 0, h = 0, colours = 16;
    bool interlaced = false, localPalette = false;
    int transparent = -1;  // index, or -1: no graphic control extension
};

Bytes gifFrame(const GifImage& g) {
    Bytes out;
    if (g.transparent >= 0) out.insert(out.end(), {'!', 0xF9, 4, 0x05, 10, 0, uint8_t(g.transparent), 0});
    out.push_back(',');
    le16(out, uint32_t(g.left));
    le16(out, uint32_t(g.top));
    le16(out, uint32_t(g.w));
    le16(out, uint32_t(g.h));
    int bits = 0;
    while ((2 << bits) < g.colours) ++bits;
    out.push_back(uint8_t((g.localPalette ? 0x80 | bits : 0) | (g.interlaced ? 0x40 : 0)));
    if (g.localPalette) gifPalette(out, bits);
    std::vector<int> rows;
    if (g.interlaced) {
        for (int start : {0, 4, 2, 1})
            for (int y = start; y < g.h; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2) rows.push_back(y);
    } else {
        for (int y = 0; y < g.h; ++y) rows.push_back(y);
    }
    std::vector<uint8_t> indexes;
    for (int y : rows)
        for (int x = 0; x < g.w; ++x) indexes.push_back(uint8_t(indexAt(x, y, g.colours)));
    append(out, lzw(indexes, std::max(2, bits + 1)));
    return out;
}

Bytes gif(const char* version, int w, int h, int globalBits, const std::vector<Bytes>& blocks) {
    Bytes out;
    text(out, version);
    le16(out, uint32_t(w));
    le16(out, uint32_t(h));
    out.push_back(uint8_t(globalBits >= 0 ? 0x80 | 0x70 | globalBits : 0x70));
    out.push_back(0);  // background colour
    out.push_back(0);  // aspect ratio
    if (globalBits >= 0) gifPalette(out, globalBits);
    for (const Bytes& b : blocks) append(out, b);
    out.push_back(';');
    return out;
}

void gifSeeds(Folder& out) {
    keep(out, "plain87a.gif", gif("GIF87a", 7, 5, 3, {gifFrame({0, 0, 7, 5, 16})}), 7, 5, expected(7, 5, 16));
    keep(out, "two-colours.gif", gif("GIF89a", 6, 3, 0, {gifFrame({0, 0, 6, 3, 2})}), 6, 3, expected(6, 3, 2));
    // Enough pixels for the codes to widen from 5 to 8 bits.
    keep(out, "wide-codes.gif", gif("GIF89a", 40, 30, 3, {gifFrame({0, 0, 40, 30, 16})}), 40, 30, expected(40, 30, 16));
    keep(out, "transparent.gif", gif("GIF89a", 8, 6, 3, {gifFrame({0, 0, 8, 6, 16, false, false, 1})}), 8, 6);
    keep(out, "interlaced-local.gif", gif("GIF89a", 9, 11, -1, {gifFrame({0, 0, 9, 11, 8, true, true})}), 9, 11,
         expected(9, 11, 8));
    Bytes comment{'!', 0xFE, 5, 's', 'e', 'e', 'd', 's', 0};
    Bytes loop{'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    keep(out, "animated.gif",
         gif("GIF89a", 10, 8, 3,
             {comment, loop, gifFrame({0, 0, 10, 8, 16, false, false, 0}), gifFrame({2, 3, 5, 4, 4, false, true, 2})}),
         10, 8);
    // The decoder gives the image at its own size, not the screen's.
    keep(out, "inner-image.gif", gif("GIF89a", 12, 9, 3, {gifFrame({3, 2, 6, 5, 16})}), 6, 5, expected(6, 5, 16));
}

// ---- PNG ----

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void pngChunk(Bytes& out, const char* type, const Bytes& body) {
    be32(out, uint32_t(body.size()));
    const size_t start = out.size();
    text(out, type);
    append(out, body);
    be32(out, crc32(out.data() + start, out.size() - start));
}

// zlib with stored blocks: the raw rows as they are, in blocks of at most blockSize bytes.
Bytes zlibStored(const Bytes& raw, size_t blockSize) {
    Bytes out{0x78, 0x01};
    size_t i = 0;
    do {
        const size_t n = std::min(blockSize, raw.size() - i);
        out.push_back(i + n == raw.size() ? 1 : 0);
        le16(out, uint32_t(n));
        le16(out, uint32_t(~n & 0xFFFF));
        out.insert(out.end(), raw.begin() + long(i), raw.begin() + long(i + n));
        i += n;
    } while (i < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(out, b << 16 | a);
    return out;
}

struct PngSpec {
    int w, h, depth, colourType;
    bool interlaced = false;
    bool transparency = false;
    int idatParts = 1;
};

int channels(int colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

// The filtered rows of each pass: every filter type in turn, over sample bytes that vary.
Bytes pngRaw(const PngSpec& s) {
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = s.interlaced
                                         ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                         : std::vector<Pass>{{0, 0, 1, 1}};
    const int bitsPerPixel = s.depth * channels(s.colourType);
    Bytes raw;
    int row = 0;
    for (const Pass& p : passes) {
        const int pw = (s.w - p.x0 + p.dx - 1) / p.dx, ph = (s.h - p.y0 + p.dy - 1) / p.dy;
        if (pw <= 0 || ph <= 0) continue;
        const size_t rowBytes = (size_t(pw) * size_t(bitsPerPixel) + 7) / 8;
        for (int y = 0; y < ph; ++y, ++row) {
            // An 8-bit palette image may only name the palette's 16 entries (smaller depths name no more):
            // its rows are left unfiltered, so the indexes stay as written.
            const bool fewIndexes = s.colourType == 3 && s.depth == 8;
            raw.push_back(fewIndexes ? 0 : uint8_t(row % 5));
            for (size_t i = 0; i < rowBytes; ++i) {
                const uint8_t v = uint8_t(i * 37 + size_t(row) * 11);
                raw.push_back(fewIndexes ? uint8_t(v % 16) : v);
            }
        }
    }
    return raw;
}

Bytes png(const PngSpec& s) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    be32(ihdr, uint32_t(s.w));
    be32(ihdr, uint32_t(s.h));
    ihdr.insert(ihdr.end(), {uint8_t(s.depth), uint8_t(s.colourType), 0, 0, uint8_t(s.interlaced)});
    pngChunk(out, "IHDR", ihdr);
    Bytes gama;
    be32(gama, 45455);
    pngChunk(out, "gAMA", gama);
    if (s.colourType == 3) {
        Bytes plte;
        const int entries = std::min(1 << s.depth, 16);
        for (int i = 0; i < entries; ++i)
            plte.insert(plte.end(),
                        {platform::red(kColours[i]), platform::green(kColours[i]), platform::blue(kColours[i])});
        pngChunk(out, "PLTE", plte);
    }
    if (s.transparency) {
        Bytes trns;
        if (s.colourType == 3) trns = {0, 128};
        if (s.colourType == 0) be16(trns, 1);
        if (s.colourType == 2) trns = {0, 1, 0, 2, 0, 3};
        pngChunk(out, "tRNS", trns);
    }
    Bytes tEXt;
    text(tEXt, std::string_view("Comment\0seed", 12));
    pngChunk(out, "tEXt", tEXt);
    const Bytes z = zlibStored(pngRaw(s), 40);
    const size_t part = (z.size() + size_t(s.idatParts) - 1) / size_t(s.idatParts);
    for (size_t i = 0; i < z.size(); i += part)
        pngChunk(out, "IDAT", Bytes(z.begin() + long(i), z.begin() + long(std::min(z.size(), i + part))));
    pngChunk(out, "IEND", {});
    return out;
}

void pngSeeds(Folder& out) {
    // Width, height, bit depth, colour type (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA), Adam7,
    // a tRNS chunk, IDAT parts.
    const PngSpec specs[] = {
        {5, 3, 1, 0}, {6, 4, 2, 0, false, true}, {7, 3, 4, 0}, {5, 5, 8, 0}, {4, 3, 16, 0},
        {5, 3, 8, 2, false, true, 2}, {3, 4, 16, 2}, {11, 9, 8, 2, true},
        {9, 3, 1, 3}, {7, 2, 2, 3}, {5, 4, 4, 3, false, true}, {6, 3, 8, 3}, {10, 10, 4, 3, true},
        {4, 4, 8, 4}, {3, 3, 16, 4}, {5, 3, 8, 6}, {3, 2, 16, 6}, {9, 9, 16, 6, true},
    };
    for (const PngSpec& s : specs) {
        std::string name = "type" + std::to_string(s.colourType) + "-" + std::to_string(s.depth) + "bit";
        if (s.interlaced) name += "-interlaced";
        if (s.transparency) name += "-trns";
        if (s.idatParts > 1) name += "-split";
        keep(out, name + ".png", png(s), s.w, s.h);
    }
    // And one compressed as libpng does it.
    const platform::Surface s = testSurface(8, 6);
    if (!platform::writePng(s, (out.path() / "writer.png").string())) fail("cannot write writer.png");
    keep(out, "writer.png", readFile(out.path() / "writer.png"), 8, 6, s.pixels());
}

// ---- JPEG ----

void jpegSeeds(Folder& out) {
    const struct {
        const char* name;
        int w, h, quality;
    } jpegs[] = {{"q90.jpg", 8, 8, 90}, {"q40-odd.jpg", 13, 7, 40}, {"q75-wide.jpg", 24, 3, 75}};
    for (const auto& j : jpegs) {
        const platform::Surface s = testSurface(j.w, j.h);
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(s.pixels().data()), j.w, j.h, 32,
                                                               j.w * 4, SDL_PIXELFORMAT_RGB888);
        SDL_Surface* opaque = view ? SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
        const std::string path = (out.path() / j.name).string();
        const bool ok = opaque && IMG_SaveJPG(opaque, path.c_str(), j.quality) == 0;
        SDL_FreeSurface(opaque);
        SDL_FreeSurface(view);
        if (!ok) fail(std::string("cannot write ") + j.name + ": " + SDL_GetError());
        keep(out, j.name, readFile(path), j.w, j.h);  // lossy: only the size is checked
    }
}

}  // namespace

void writePictureSeeds(Folder& out) {
    bmpSeeds(out);
    gifSeeds(out);
    pngSeeds(out);
    jpegSeeds(out);
}

}  // namespace seeds
