// The first image of a GIF through giflib. SDL_image's own GIF reader follows LZW codes without a bound:
// codes that make two table entries each other's prefix run it off its stack and it crashes. giflib
// checks every code it reads. It is opened when a GIF is first decoded, off the way to the first frame
// (the game's own pictures are all BMP).

#include "backends/library_symbol.h"
#include "backends/adapters.h"

#include <gif_lib.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::codecs {

namespace {

struct GifApi {
    decltype(&::DGifOpen) open = nullptr;
    decltype(&::DGifCloseFile) close = nullptr;
    decltype(&::DGifGetRecordType) recordType = nullptr;
    decltype(&::DGifGetImageDesc) imageDesc = nullptr;
    decltype(&::DGifGetLine) line = nullptr;
    decltype(&::DGifGetExtension) extension = nullptr;
    decltype(&::DGifGetExtensionNext) extensionNext = nullptr;
    decltype(&::GifErrorString) errorString = nullptr;
};

static_assert(GIFLIB_MAJOR == 5, "the library name below is giflib 5's");

const GifApi* gifApi() {
    static const GifApi* api = []() -> const GifApi* {
        void* lib = dlopen("libgif.so.7", RTLD_NOW);
        if (!lib) return nullptr;
        static GifApi a;
        const bool ok = bindSymbol(lib, "DGifOpen", a.open) && bindSymbol(lib, "DGifCloseFile", a.close) &&
                        bindSymbol(lib, "DGifGetRecordType", a.recordType) &&
                        bindSymbol(lib, "DGifGetImageDesc", a.imageDesc) && bindSymbol(lib, "DGifGetLine", a.line) &&
                        bindSymbol(lib, "DGifGetExtension", a.extension) &&
                        bindSymbol(lib, "DGifGetExtensionNext", a.extensionNext) &&
                        bindSymbol(lib, "GifErrorString", a.errorString);
        if (!ok) return nullptr;
        return &a;
    }();
    return api;
}

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// giflib asks for a few bytes at a time; a short count is how it learns that the file ended.
int readBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* s = static_cast<Source*>(gif->UserData);
    size_t n = std::min(size_t(std::max(count, 0)), s->size - s->at);
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
    return int(n);
}

struct Closer {
    const GifApi* api;
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        api->close(gif, &ignored);
    }
};

}  // namespace

Picture decodeGif(const uint8_t* data, size_t size, std::string& why) {
    const GifApi* api = gifApi();
    if (!api) {
        why = "giflib (libgif.so.7, package libgif7) is not installed";
        return nullptr;
    }
    Source source{data, size};
    int error = 0;
    std::unique_ptr<GifFileType, Closer> gif(api->open(&source, readBytes, &error), Closer{api});
    auto fail = [&](int code) -> Picture {
        const char* text = api->errorString(code);
        why = std::string("the GIF picture is damaged (") + (text ? text : "unknown error") + ")";
        return nullptr;
    };
    if (!gif) return fail(error);

    // Up to the first image: extensions (comments, frame timing, ...) are read past.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (api->recordType(gif.get(), &type) == GIF_ERROR) return fail(gif->Error);
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type == TERMINATE_RECORD_TYPE) {
            why = "the GIF picture holds no image";
            return nullptr;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (api->extension(gif.get(), &code, &block) == GIF_ERROR) return fail(gif->Error);
            while (block)
                if (api->extensionNext(gif.get(), &block) == GIF_ERROR) return fail(gif->Error);
        }
    }
    if (api->imageDesc(gif.get()) == GIF_ERROR) return fail(gif->Error);

    const GifImageDesc& image = gif->Image;
    if (image.Width <= 0 || image.Height <= 0) {
        why = "the GIF picture's image has no pixels";
        return nullptr;
    }
    if (int64_t(image.Width) * image.Height > kMaxPixels) {
        why =
            "picture of " + std::to_string(image.Width) + " x " + std::to_string(image.Height) + " pixels is too large";
        return nullptr;
    }
    // One LZW code of at most 12 bits stands for at most 4096 pixels, so a byte for fewer: a file far too
    // small for its image is refused before memory is taken for the whole picture.
    if (int64_t(image.Width) * image.Height > int64_t(size) * 4096) {
        why = "the GIF picture is cut short or damaged";
        return nullptr;
    }
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) {
        why = "the GIF picture has no colour table";
        return nullptr;
    }
    // Every pixel as stored: a transparent index shows its table colour. An index past the table is black.
    std::array<Pixel, 256> colours{};
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
        colours[size_t(i)] = rgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);

    auto surface = std::make_shared<Surface>(image.Width, image.Height);
    std::vector<GifPixelType> line(size_t(image.Width));
    auto readRow = [&](int y) {
        if (api->line(gif.get(), line.data(), image.Width) == GIF_ERROR) return false;
        Pixel* out = surface->row(y);
        for (int x = 0; x < image.Width; ++x) out[x] = colours[line[size_t(x)]];
        return true;
    };
    // An interlaced image stores every 8th row from 0, then from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (image.Interlace ? 4 : 1); ++pass)
        for (int y = image.Interlace ? kPassStart[pass] : 0; y < image.Height;
             y += image.Interlace ? kPassStep[pass] : 1)
            if (!readRow(y)) return fail(gif->Error);
    return surface;
}

}  // namespace platform::codecs
