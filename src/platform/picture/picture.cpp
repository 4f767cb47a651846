// Picture files: told apart and checked by their content here, then decoded by the decoder of their kind
// (picture_codecs.h): PNG by libpng, GIF by giflib, uncompressed BMPs by our own reader straight from the
// file, run-length BMPs by SDL's own reader and JPEG by SDL_image. Written as BMP by hand and as PNG through
// SDL_image.

#include "platform/picture/picture.h"

#include "platform/files/byte_order.h"
#include "platform/files/files.h"
#include "platform/picture/picture_codecs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

using codecs::kMaxPixels;

// The formats a picture file may hold, told by their first bytes. Only these reach a decoder.
struct Format {
    const char* type = nullptr;  // SDL_image's name for it; nullptr when the content is none of them
    int64_t width = -1;          // as the header declares; -1 when the header is cut short
    int64_t height = -1;
    const char* malformed = nullptr;  // why the file is refused before decoding
};

Format bmpFormat(const uint8_t* d, size_t n) {
    Format f{"BMP"};
    if (n < 30) return f;
    const uint32_t headerSize = le32At(d + 14);
    const bool core = headerSize == 12;  // OS/2 core header: 16-bit sizes
    if (core) {
        f.width = le16At(d + 18);
        f.height = le16At(d + 20);
    } else {
        f.width = int32_t(le32At(d + 18));
        f.height = int32_t(le32At(d + 22));
        if (f.width < 0) f.width = -f.width;
        if (f.height < 0) f.height = -f.height;  // negative: stored top row first
    }
    // The header sizes that Windows and OS/2 wrote; anything else is not a BMP header.
    static constexpr uint32_t kHeaderSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
    if (std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), headerSize) == std::end(kHeaderSizes)) {
        f.malformed = "the BMP picture's header is of no known size";
        return f;
    }
    // Uncompressed rows must all be in the file (the last one's padding aside): SDL's reader would take
    // memory for the whole picture before it finds them missing.
    const uint32_t bits = le16At(d + (core ? 24 : 28));
    const uint32_t compression = core || n < 34 ? 0 : le32At(d + 30);
    const uint64_t offset = le32At(d + 10);
    if (compression == 0 && offset != 0 && bits >= 1 && bits <= 32 && f.width > 0 && f.height > 0 &&
        f.width * f.height <= kMaxPixels) {
        const uint64_t stride = (uint64_t(f.width) * bits + 31) / 32 * 4;
        if (offset + stride * uint64_t(f.height - 1) + (uint64_t(f.width) * bits + 7) / 8 > n)
            f.malformed = "the BMP picture is cut short or damaged";
    }
    return f;
}

Format gifFormat(const uint8_t* d, size_t n) {
    // The decoder takes the first image. A file is only handed on when its blocks up to the first image
    // are well formed, that image lies inside the logical screen and its LZW codes start at a size the
    // format allows.
    Format f{"GIF"};
    if (n < 13) return f;
    const uint32_t screenW = le16At(d + 6), screenH = le16At(d + 8);
    f.width = screenW;
    f.height = screenH;
    size_t i = 13;
    if (d[10] & 0x80) i += size_t(3) << ((d[10] & 7) + 1);
    while (i < n && d[i] == '!') {  // extensions: introducer, label, sub-blocks up to an empty one
        i += 2;
        while (i < n && d[i] != 0) i += size_t(d[i]) + 1;
        ++i;
    }
    if (i + 10 > n || d[i] != ',') {
        f.malformed = "no image where the GIF's first image should begin";
        return f;
    }
    uint32_t left = le16At(d + i + 1), top = le16At(d + i + 3), w = le16At(d + i + 5), h = le16At(d + i + 7);
    if (w == 0 || h == 0 || left + w > screenW || top + h > screenH) {
        f.malformed = "the GIF's first image does not lie inside its screen";
        return f;
    }
    size_t codeSizeAt = i + 10 + ((d[i + 9] & 0x80) ? size_t(3) << ((d[i + 9] & 7) + 1) : 0);
    // A 1-bit image still codes with 2 bits: a smaller size, or one past 8, is damage.
    if (codeSizeAt < n && (d[codeSizeAt] < 2 || d[codeSizeAt] > 8))
        f.malformed = "the GIF's LZW code size is not 2 to 8 bits";
    return f;
}

Format jpegFormat(const uint8_t* d, size_t n) {
    Format f{"JPG"};
    size_t i = 2;
    while (i + 4 <= n && d[i] == 0xFF) {
        uint8_t marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 <= n) {
                f.height = be16At(d + i + 5);
                f.width = be16At(d + i + 7);
            }
            return f;
        }
        if (marker == 0xDA || marker == 0xD9) return f;  // image data or end before any frame header
        i += 2 + be16At(d + i + 2);
    }
    return f;
}


Format formatOf(const uint8_t* d, size_t n) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return bmpFormat(d, n);
    if (n >= 8 && std::memcmp(d, kPng, 8) == 0) {
        Format f{"PNG"};
        if (n >= 24) {
            f.width = be32At(d + 16);
            f.height = be32At(d + 20);
        }
        return f;
    }
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return gifFormat(d, n);
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return jpegFormat(d, n);
    return {};
}

// File header and BITMAPINFOHEADER of a bottom-up BMP with the given bit depth and palette size.
std::vector<uint8_t> bmpHeader(int width, int height, int bits, int paletteEntries, uint32_t imageBytes) {
    std::vector<uint8_t> out;
    uint32_t offset = 14 + 40 + uint32_t(paletteEntries) * 4;
    out.push_back('B');
    out.push_back('M');
    putLe32(out, offset + imageBytes);
    putLe32(out, 0);
    putLe32(out, offset);
    putLe32(out, 40);
    putLe32(out, uint32_t(width));
    putLe32(out, uint32_t(height));
    putLe16(out, 1);
    putLe16(out, uint32_t(bits));
    putLe32(out, 0);  // uncompressed
    putLe32(out, imageBytes);
    putLe32(out, 3780);  // 96 dots per inch
    putLe32(out, 3780);
    putLe32(out, uint32_t(paletteEntries));
    putLe32(out, 0);
    return out;
}

// The checks by content, then the decoder of the kind. Our own BMPs are read from the source as they are
// decoded; every other kind is decoded from all its bytes in memory.
Picture decodeFrom(const PictureDecoders& decoders, codecs::ByteSource& source, std::string* error) {
    auto fail = [error](const std::string& why) -> Picture {
        if (error) *error = why;
        return nullptr;
    };
    if (source.size() == 0) return fail("empty file");
    const size_t headSize = size_t(std::min<uint64_t>(source.size(), 64));
    const uint8_t* head = source.bytes(0, headSize);
    if (!head) return fail("cannot read the file");
    std::string why;
    if (codecs::bmpIsOurs(head, headSize)) {
        Picture picture = codecs::decodeBmp(source, why);
        return picture ? picture : fail(why);
    }
    if (source.size() > uint64_t(INT32_MAX)) return fail("file too large");
    const size_t size = size_t(source.size());
    const uint8_t* data = source.bytes(0, size);
    if (!data) return fail("cannot read the file");
    Format format = formatOf(data, size);
    if (!format.type) return fail("not a BMP, GIF, JPEG or PNG picture");
    if (format.malformed) return fail(format.malformed);
    if (format.width > kMaxPixels || format.height > kMaxPixels || format.width * format.height > kMaxPixels)
        return fail("picture of " + std::to_string(format.width) + " x " + std::to_string(format.height) +
                    " pixels is too large");
    Picture picture;
    const bool png = std::strcmp(format.type, "PNG") == 0, gif = std::strcmp(format.type, "GIF") == 0;
    if (png ? !decoders.png : gif ? !decoders.gif : !decoders.other)
        return fail(std::string("no decoder for ") + format.type + " pictures");
    if (png)
        picture = decoders.png(data, size, why);
    else if (gif)
        picture = decoders.gif(data, size, why);
    else
        picture = decoders.other(data, size, format.type, why);
    return picture ? picture : fail(why);
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}


}  // namespace

Picture codecs::loadOpenPicture(const PictureDecoders& decoders, int fd, uint64_t size, const std::string& path,
                                std::string* error) {
    std::string why;
    Picture picture;
    codecs::FileSource source(fd, size);
    const size_t headSize = size_t(std::min<uint64_t>(size, 64));
    const uint8_t* head = source.bytes(0, headSize);
    // The picture cap is for files read whole into memory. A BMP that our reader takes is read a window at a
    // time into its pixels, which kMaxPixels bounds, so a large background costs its pixels only.
    if (head && codecs::bmpIsOurs(head, headSize)) {
        picture = decodeFrom(decoders, source, &why);
    } else if (size > kPictureCap.bytes) {
        if (error) *error = overCapText(path, size, kPictureCap);
        return nullptr;
    } else if (size == 0) {
        // A file that says it is empty may still hold bytes (those under /proc do): read as it comes.
        FileError readError;
        std::optional<std::vector<uint8_t>> bytes = readFile(path, kPictureCap, &readError);
        if (!bytes) {
            if (error) *error = readError.text;
            return nullptr;
        }
        picture = decodePicture(decoders, bytes->data(), bytes->size(), &why);
    } else {
        picture = decodeFrom(decoders, source, &why);
    }
    if (!picture && error) *error = path + ": " + why;
    return picture;
}

Picture decodePicture(const PictureDecoders& decoders, const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        if (error) *error = "empty file";
        return nullptr;
    }
    codecs::MemorySource source(data, size);
    return decodeFrom(decoders, source, error);
}

bool writeBmp24(const Surface& s, const std::string& path) {
    if (s.empty()) return false;
    const uint32_t stride = (uint32_t(s.width()) * 3 + 3) & ~3u;
    std::vector<uint8_t> out = bmpHeader(s.width(), s.height(), 24, 0, stride * uint32_t(s.height()));
    for (int y = s.height() - 1; y >= 0; --y) {
        const Pixel* row = s.row(y);
        size_t start = out.size();
        for (int x = 0; x < s.width(); ++x) {
            out.push_back(blue(row[x]));
            out.push_back(green(row[x]));
            out.push_back(red(row[x]));
        }
        out.resize(start + stride, 0);
    }
    return writeBytes(path, out);
}

bool writeBmp4(const Surface& s, const std::string& path, const std::array<Pixel, 16>& palette) {
    if (s.empty()) return false;
    auto nearest = [&palette](Pixel p) {
        int best = 0;
        int64_t bestDistance = INT64_MAX;
        for (int i = 0; i < 16; ++i) {
            int dr = red(p) - red(palette[size_t(i)]), dg = green(p) - green(palette[size_t(i)]),
                db = blue(p) - blue(palette[size_t(i)]);
            int64_t distance = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return uint8_t(best);
    };
    const uint32_t stride = ((uint32_t(s.width()) + 1) / 2 + 3) & ~3u;
    std::vector<uint8_t> out = bmpHeader(s.width(), s.height(), 4, 16, stride * uint32_t(s.height()));
    for (Pixel p : palette) {
        out.push_back(blue(p));
        out.push_back(green(p));
        out.push_back(red(p));
        out.push_back(0);
    }
    // Most pictures use few colours; remember the last lookup.
    Pixel lastColour = ~0u;
    uint8_t lastIndex = 0;
    for (int y = s.height() - 1; y >= 0; --y) {
        const Pixel* row = s.row(y);
        std::vector<uint8_t> packed(stride, 0);
        for (int x = 0; x < s.width(); ++x) {
            if (row[x] != lastColour) {
                lastColour = row[x];
                lastIndex = nearest(row[x]);
            }
            packed[size_t(x / 2)] |= uint8_t(x % 2 == 0 ? lastIndex << 4 : lastIndex);
        }
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return writeBytes(path, out);
}


}  // namespace platform
