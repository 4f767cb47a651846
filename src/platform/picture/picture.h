#pragma once
// Picture files: decoded by their content, looked up without regard to case.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface/surface.h"

namespace platform {

using Picture = std::shared_ptr<const Surface>;

// Loads the file by exactly this name (relative names are looked up in the current directory, the name
// case-insensitively); nullptr and a reason when it is missing or cannot be decoded. A file loaded before
// and unchanged since gives the same picture, decoded once (picture_cache.h).
Picture loadPictureFile(const std::string& utf8Name, std::string* error = nullptr);
// Decodes a picture held in memory (BMP, GIF, JPEG, PNG, ...).
Picture decodePicture(const uint8_t* data, size_t size, std::string* error = nullptr);

// Writers for generated assets and screenshots.
bool writeBmp24(const Surface& s, const std::string& path);
// A 4-bit (16-colour) BMP; colours not in the palette map to the nearest palette entry.
bool writeBmp4(const Surface& s, const std::string& path, const std::array<Pixel, 16>& palette);
bool writePng(const Surface& s, const std::string& path);

}  // namespace platform
