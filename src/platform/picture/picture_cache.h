#pragma once
// Picture files loaded by name, and what the loader keeps: the game's pictures, decoded once and shared. A file is known by its device,
// inode, size and modification and change times: the same picture shown again (a background the next record names while
// Master still holds it, a sprite pair drawn again) shares the decoded pixels, and a file written since is
// read again.
//
// Pictures are const: a box that draws on one draws on its own copy (surfaces copy their pixels when first
// drawn on), so sharing never lets a drawing reach another box.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/picture/picture.h"

namespace platform {

struct PictureCacheStats {
    uint64_t decodes = 0;  // files decoded (or refused) because no shared picture stood for them
    uint64_t shared = 0;   // loads answered with a picture already decoded
    size_t heldBytes = 0;  // pixels the cache itself keeps alive
};

// The pixels a cache keeps for pictures that nobody else holds any more; pictures still shown somewhere
// are shared whatever their size, as they cost nothing more.
inline constexpr size_t kPictureCacheBytes = 6u << 20;

// One run's pictures (the host's). Thread-safe: a picture may be read ahead on another thread.
class PictureCache {
public:
    explicit PictureCache(PictureDecoders decoders, size_t limit = kPictureCacheBytes)
        : decoders_(decoders), limit_(limit) {}
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Loads the file by exactly this name (relative names are looked up in the current directory, the name
    // case-insensitively); nullptr and a reason when it is missing or cannot be decoded. A file loaded before
    // and unchanged since gives the same picture, decoded once.
    Picture load(const std::string& utf8Name, std::string* error = nullptr) { return load(utf8Name, error, false); }
    // Decodes a picture before it is asked for (from any thread: while the window is being made, say). The
    // cache keeps it until its first load, which counts as the one that read it: a picture shown once is not
    // kept beyond that, as if it had been read then. Nothing is said when it cannot be read; the load will.
    void readAhead(const std::string& utf8Name) { (void)load(utf8Name, nullptr, true); }
    PictureCacheStats stats();
    // Lets go of what is kept past the new bound.
    void setLimit(size_t bytes);
    const PictureDecoders& decoders() const { return decoders_; }

    // The same file, unchanged: its device and inode, and its size, modification and change times to the
    // nanosecond. The change time is there because a tool may write a picture in place and set its
    // modification time back (cp -p, rsync, an archive); no one can set the change time.
    // Mended: a picture replaced in place by one of the same size with the same modification time was served stale.
    struct FileKey {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0, changedNs = 0;
        bool operator<(const FileKey& o) const;
    };

private:
    struct Entry {
        std::weak_ptr<const Surface> picture;
        Picture kept;  // set while the cache itself keeps the picture alive
        bool ahead = false;  // kept only until its first load: it was read before it was asked for
        uint64_t loads = 0;
        uint64_t lastUse = 0;
    };
    // Ahead: read for a load to come, which takes it as if it read it itself.
    Picture load(const std::string& utf8Name, std::string* error, bool ahead);
    void use(Entry& entry, const Picture& picture);
    void trim();

    const PictureDecoders decoders_;
    std::mutex mutex_;
    std::map<FileKey, Entry> entries_;
    PictureCacheStats stats_;
    size_t limit_;
    uint64_t clock_ = 0;
};

}  // namespace platform
