// PNG through libpng itself, reading from the bytes in memory. SDL_image's reader ignores a read that
// comes up short, so a chunk whose length runs past the end of the file had libpng read the same stale
// bytes over and over, warning each time, and the load never returned. Here a read past the end is an
// error, the sizes and allocations are capped, and every chunk the picture does not need is skipped
// unread. libpng is already mapped at start-up (FreeType uses it), so linking it costs nothing there.

#include "backends/adapters.h"

#include <png.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::codecs {

namespace {

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    char why[128] = "";
    png_uint_32 width = 0, height = 0;
};

void readBytes(png_structp png, png_bytep out, size_t count) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > r->size - r->at) png_error(png, "the file ends inside a chunk");
    std::memcpy(out, r->data + r->at, count);
    r->at += count;
}

void onError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(r->why, sizeof r->why, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

png_voidp cappedMalloc(png_structp, png_alloc_size_t size) {
    return size > kMaxAllocation ? nullptr : std::malloc(size);
}
void release(png_structp, png_voidp p) { std::free(p); }

// The two steps that libpng's errors can jump out of. No C++ object lives in them: the jump back to
// setjmp passes over no destructor.
bool readHeader(PngReader& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, readBytes);
    png_set_user_limits(r.png, uint32_t(kMaxPixels), uint32_t(kMaxPixels));
    png_set_chunk_malloc_max(r.png, 1 << 20);
    // Text, colour profiles, gamma and the rest are not drawn: skipped without being read into memory.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(r.png, r.info);
    r.width = png_get_image_width(r.png, r.info);
    r.height = png_get_image_height(r.png, r.info);
    if (uint64_t(r.width) * r.height > uint64_t(kMaxPixels)) png_error(r.png, "the picture is too large");
    // Deflate packs at most 1032 bytes into one: a file far too small for its rows is refused before
    // memory is taken for the whole picture.
    if ((uint64_t(png_get_rowbytes(r.png, r.info)) + 1) * r.height > uint64_t(r.size) * 1032 + 4096)
        png_error(r.png, "the file is far too short for the picture's size");
    // Every pixel as stored, as 8-bit red, green and blue with a zero fourth byte: the layout of a Pixel.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_strip_alpha(r.png);
    png_set_gray_to_rgb(r.png);
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(r.png);
        png_set_filler(r.png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(r.png, 0, PNG_FILLER_BEFORE);
    }
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != size_t(r.width) * sizeof(Pixel)) png_error(r.png, "unexpected row layout");
    return true;
}

bool readRows(PngReader& r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_image(r.png, rows);
    return true;
}

}  // namespace

Picture decodePng(const uint8_t* data, size_t size, std::string& why) {
    PngReader r;
    r.data = data;
    r.size = size;
    r.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &r, onError, onWarning, nullptr, cappedMalloc, release);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.info) {
        png_destroy_read_struct(&r.png, nullptr, nullptr);
        why = "out of memory for the PNG decoder";
        return nullptr;
    }
    std::shared_ptr<Surface> surface;
    bool ok = readHeader(r);
    if (ok && (r.width == 0 || r.height == 0)) {
        std::snprintf(r.why, sizeof r.why, "no pixels");
        ok = false;
    }
    if (ok) {
        surface = std::make_shared<Surface>(int(r.width), int(r.height));
        std::vector<png_bytep> rows(r.height);
        for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = reinterpret_cast<png_bytep>(surface->row(int(y)));
        ok = readRows(r, rows.data());
    }
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    if (!ok) {
        why = std::string("the PNG picture is damaged (") + r.why + ")";
        return nullptr;
    }
    return surface;
}

}  // namespace platform::codecs
