// The decoders and the writer that SDL and SDL_image provide: run-length and OS/2 2.x BMPs through SDL's own
// reader (the uncompressed ones are our own reader's), JPEG through SDL_image, and PNG screenshots written through SDL_image (only decoders
// and SDL's pixel conversion, never SDL's video).

#include <SDL.h>
#include <SDL_image.h>

#include <dlfcn.h>

#include <cstring>

#include "backends/library_symbol.h"
#include "backends/adapters.h"

namespace platform {

using codecs::kMaxAllocation;
using codecs::kMaxPixels;

namespace {

// SDL_image, opened when a picture first needs it (a JPEG, or a PNG to write): it and the codec libraries
// it brings (JPEG, TIFF, WebP, AVIF) take about 5 ms to map, and the game's own pictures, all BMP, never
// need them.
struct ImageApi {
    decltype(&::IMG_LoadTyped_RW) loadTyped = nullptr;
    decltype(&::IMG_SavePNG) savePng = nullptr;
    const char* why = nullptr;
};

const ImageApi& imageApi() {
    static const ImageApi api = [] {
        ImageApi a;
        void* lib = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW);
        if (!lib) lib = dlopen("libSDL2_image.so", RTLD_NOW);
        if (!lib || !(bindSymbol(lib, "IMG_LoadTyped_RW", a.loadTyped) && bindSymbol(lib, "IMG_SavePNG", a.savePng))) {
            a.loadTyped = nullptr;
            a.savePng = nullptr;
            a.why = "SDL2_image (libSDL2_image-2.0.so.0, package libsdl2-image-2.0-0) is not installed";
        }
        return a;
    }();
    return api;
}

// SDL's allocations are capped for the sake of the decoders: a header can declare a size that no
// look at the file's first bytes sees (a JPEG's later frame, say). A refused allocation makes the
// decoder fail cleanly.

struct SdlAllocator {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
};
SdlAllocator sdlAllocator;

void* cappedMalloc(size_t size) { return size > kMaxAllocation ? nullptr : sdlAllocator.malloc(size); }
void* cappedCalloc(size_t count, size_t size) {
    return size != 0 && count > kMaxAllocation / size ? nullptr : sdlAllocator.calloc(count, size);
}
void* cappedRealloc(void* p, size_t size) { return size > kMaxAllocation ? nullptr : sdlAllocator.realloc(p, size); }

// Installed once, before the first decode. The capped functions pass on to the ones SDL had, so memory
// taken before still goes back to the allocator it came from.
void capSdlAllocations() {
    static bool done = [] {
        SDL_GetMemoryFunctions(&sdlAllocator.malloc, &sdlAllocator.calloc, &sdlAllocator.realloc, &sdlAllocator.free);
        SDL_SetMemoryFunctions(cappedMalloc, cappedCalloc, cappedRealloc, sdlAllocator.free);
        return true;
    }();
    (void)done;
}

}  // namespace

namespace codecs {

// Run-length and OS/2 2.x BMPs through SDL's own reader; JPEG through SDL_image.
Picture decodeWithSdl(const uint8_t* data, size_t size, const char* type, std::string& error) {
    auto fail = [&error](const std::string& why) -> Picture {
        error = why;
        return nullptr;
    };
    capSdlAllocations();
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return fail(SDL_GetError());
    // SDL_image would hand a BMP to this same reader.
    const bool bmp = std::strcmp(type, "BMP") == 0;
    const ImageApi* image = bmp ? nullptr : &imageApi();
    if (image && !image->loadTyped) {
        SDL_RWclose(rw);
        return fail(image->why);
    }
    SDL_Surface* decoded = bmp ? SDL_LoadBMP_RW(rw, 1) : image->loadTyped(rw, 1, type);
    if (!decoded) {
        // The decoders' own words for a file that ends early are about "datastreams"; say it plainly.
        std::string why = SDL_GetError();
        if (why.find("reading from datastream") != std::string::npos || why.find("premature") != std::string::npos ||
            why.find("truncated") != std::string::npos)
            return fail(std::string("the ") + type + " picture is cut short or damaged");
        return fail(std::string("cannot decode the ") + type + " picture (" + why + ")");
    }
    if (int64_t(decoded->w) * decoded->h > kMaxPixels || decoded->w <= 0 || decoded->h <= 0) {
        SDL_FreeSurface(decoded);
        return fail("picture size out of range");
    }
    // Converted straight into the picture's own pixels: a picture the size of the window would otherwise
    // pass through one more full-size copy.
    auto surface = std::make_shared<Surface>(decoded->w, decoded->h);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels().data(), decoded->w, decoded->h, 32,
                                                             decoded->w * int(sizeof(Pixel)), SDL_PIXELFORMAT_RGB888);
    // Every pixel as stored: no blending by an alpha channel and no transparent colour key.
    SDL_SetSurfaceBlendMode(decoded, SDL_BLENDMODE_NONE);
    SDL_SetColorKey(decoded, SDL_FALSE, 0);
    const bool converted = target && SDL_BlitSurface(decoded, nullptr, target, nullptr) == 0;
    std::string why = converted ? "" : SDL_GetError();
    SDL_FreeSurface(target);
    SDL_FreeSurface(decoded);
    if (!converted) return fail("cannot convert the picture (" + why + ")");
    for (Pixel& p : surface->pixels()) p &= 0x00FFFFFFu;
    return surface;
}

}  // namespace codecs

bool writePng(const Surface& s, const std::string& path) {
    if (s.empty()) return false;
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(s.pixels().data()), s.width(),
                                                           s.height(), 32, s.width() * 4, SDL_PIXELFORMAT_RGB888);
    if (!view) return false;
    // PNG writers read alpha from the fourth byte, which is 0 in our pixels: write from an opaque copy.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(view);
    if (!opaque) return false;
    const ImageApi& image = imageApi();
    bool ok = image.savePng && image.savePng(opaque, path.c_str()) == 0;
    SDL_FreeSurface(opaque);
    return ok;
}

}  // namespace platform
