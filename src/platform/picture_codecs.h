#pragma once
// The picture decoders behind decodePicture, one per format that SDL's readers do not take safely or
// at all. Each reads only inside the bytes it is given and yields a picture or nullptr and a reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture.h"

namespace platform::codecs {

// Pictures of the game are at most the window's size. A header that declares far more is refused before
// any decoder allocates for it: a few bytes of a damaged or hostile file must not claim gigabytes.
constexpr int64_t kMaxPixels = int64_t(1) << 25;
// What one allocation of a decoder may take: far above anything the window or its pictures need.
constexpr size_t kMaxAllocation = size_t(kMaxPixels) * 5;

// PNG through libpng, reading from memory with its limits set.
Picture decodePng(const uint8_t* data, size_t size, std::string& why);

// The first image of a GIF through giflib (opened when a GIF first needs it).
Picture decodeGif(const uint8_t* data, size_t size, std::string& why);

// Whether a BMP's pixels are colours packed by masks (16 and 32 bits a pixel, with or without
// BI_BITFIELDS): these are converted here, the rest go to SDL's reader.
bool bmpHasMaskedPixels(const uint8_t* data, size_t size);
Picture decodeMaskedBmp(const uint8_t* data, size_t size, std::string& why);

// Palette, 24-bit and run-length BMPs through SDL's own reader; JPEG through SDL_image (opened when a
// JPEG first needs it). type is "BMP" or "JPG".
Picture decodeWithSdl(const uint8_t* data, size_t size, const char* type, std::string& why);

}  // namespace platform::codecs
