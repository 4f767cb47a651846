#pragma once
// What loadPictureFile keeps: the game's pictures, decoded once and shared. A file is known by its device,
// inode, size and modification and change times: the same picture shown again (a background the next record names while
// Master still holds it, a sprite pair drawn again) shares the decoded pixels, and a file written since is
// read again.
//
// Pictures are const: a box that draws on one draws on its own copy (surfaces copy their pixels when first
// drawn on), so sharing never lets a drawing reach another box.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture/picture.h"

namespace platform {

struct PictureCacheStats {
    uint64_t decodes = 0;  // files decoded (or refused) because no shared picture stood for them
    uint64_t shared = 0;   // loads answered with a picture already decoded
    size_t heldBytes = 0;  // pixels the cache itself keeps alive
};
PictureCacheStats pictureCacheStats();

// Decodes a picture before it is asked for (from any thread: while the window is being made, say). The cache
// keeps it until its first loadPictureFile, which counts as the one that read it: a picture shown once is not
// kept beyond that, as if it had been read then. Nothing is said when it cannot be read; the load will.
void readPictureAhead(const std::string& utf8Name);

// The pixels the cache keeps for pictures that nobody else holds any more; pictures still shown somewhere
// are shared whatever their size, as they cost nothing more. Tests set a small bound.
inline constexpr size_t kPictureCacheBytes = 6u << 20;
void setPictureCacheLimit(size_t bytes);
// Forgets every picture (and the counts), for tests.
void clearPictureCache();

}  // namespace platform
