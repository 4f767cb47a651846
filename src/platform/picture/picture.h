#pragma once
// Picture files: decoded by their content, looked up without regard to case.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface/surface.h"

namespace platform {

using Picture = std::shared_ptr<const Surface>;

// The decoders of the formats our own BMP reader does not take, each over a library; a format without one
// is refused with its reason. Files are loaded through a PictureCache (picture_cache.h).
struct PictureDecoders {
    Picture (*png)(const uint8_t* data, size_t size, std::string& why) = nullptr;
    Picture (*gif)(const uint8_t* data, size_t size, std::string& why) = nullptr;
    // Run-length and OS/2 2.x BMPs and JPEG; type is "BMP" or "JPG".
    Picture (*other)(const uint8_t* data, size_t size, const char* type, std::string& why) = nullptr;
};

// Decodes a picture held in memory (BMP, GIF, JPEG, PNG, ...).
Picture decodePicture(const PictureDecoders& decoders, const uint8_t* data, size_t size,
                      std::string* error = nullptr);

// Writers for generated assets and screenshots.
bool writeBmp24(const Surface& s, const std::string& path);
// A 4-bit (16-colour) BMP; colours not in the palette map to the nearest palette entry.
bool writeBmp4(const Surface& s, const std::string& path, const std::array<Pixel, 16>& palette);
// A PNG writer over a library (the composition root hands one to the host, for screenshots).
using PngWriter = bool (*)(const Surface& s, const std::string& path);

}  // namespace platform
