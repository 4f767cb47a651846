// The shared pictures. Every picture decoded is remembered weakly, so while any box still shows it the next
// load shares it for nothing. Only pictures asked for more than once are also kept alive once nobody holds
// them, the least recently used going first past the bound: the opening's thirteen title frames, each shown
// once, never crowd out the sprites and backgrounds that come back record after record, and add nothing to
// the memory the game needs.

#include "platform/picture/picture_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <tuple>

#include "platform/files/files.h"
#include "platform/picture/picture_codecs.h"

namespace platform {

namespace {

// The same file, unchanged: its device and inode, and its size, modification and change times to the
// nanosecond. The change time is there because a tool may write a picture in place and set its modification
// time back (cp -p, rsync, an archive); no one can set the change time.
// Mended: a picture replaced in place by one of the same size with the same modification time was served stale.
struct FileKey {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator<(const FileKey& o) const {
        return std::tie(device, inode, size, modifiedNs, changedNs) <
               std::tie(o.device, o.inode, o.size, o.modifiedNs, o.changedNs);
    }
};

struct Entry {
    std::weak_ptr<const Surface> picture;
    Picture kept;  // set while the cache itself keeps the picture alive
    bool ahead = false;  // kept only until its first load: it was read before it was asked for
    uint64_t loads = 0;
    uint64_t lastUse = 0;
};

// Files asked for once are still remembered (for their count) up to this many.
constexpr size_t kMaxEntries = 512;

size_t bytesOf(const Surface& s) { return size_t(s.width()) * size_t(s.height()) * sizeof(Pixel); }

class Cache {
public:
    // Ahead: read for a load to come, which takes it as if it read it itself.
    Picture load(const std::string& utf8Name, std::string* error, bool ahead = false) {
        if (utf8Name.empty()) {
            if (error) *error = "no file name";
            return nullptr;
        }
        const std::string path = nativePath(utf8Name);
        FileError openError;
        uint64_t size = 0;
        const int fd = openForReading(path, &openError, false, &size);
        if (fd < 0) {
            if (error) *error = openError.missing ? "cannot read " + utf8Name : openError.text;
            return nullptr;
        }
        struct stat st {};
        const bool known = ::fstat(fd, &st) == 0 && size > 0;
        const FileKey key{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
                          int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                          int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
        std::lock_guard<std::mutex> lock(mutex_);
        if (known) {
            auto it = entries_.find(key);
            if (it != entries_.end()) {
                if (Picture picture = it->second.picture.lock()) {
                    ::close(fd);
                    if (ahead) return picture;
                    ++stats_.shared;
                    use(it->second, picture);
                    trim();
                    return picture;
                }
            }
        }
        ++stats_.decodes;
        Picture picture = codecs::loadOpenPicture(fd, size, path, error);
        ::close(fd);
        // A file that says it is empty (those under /proc) has no identity worth keeping.
        if (!picture || !known) return picture;
        Entry& entry = entries_[key];
        entry.picture = picture;
        if (ahead) {
            entry.ahead = true;
            entry.kept = picture;
            stats_.heldBytes += bytesOf(*picture);
            entry.lastUse = ++clock_;
        } else {
            use(entry, picture);
        }
        trim();
        return picture;
    }

    PictureCacheStats stats() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stats_;
    }
    void setLimit(size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        limit_ = bytes;
        trim();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
        stats_ = {};
    }

private:
    void use(Entry& entry, const Picture& picture) {
        entry.lastUse = ++clock_;
        if (entry.ahead) {
            entry.ahead = false;
            stats_.heldBytes -= bytesOf(*entry.kept);
            entry.kept.reset();
        }
        if (++entry.loads >= 2 && !entry.kept) {
            entry.kept = picture;
            stats_.heldBytes += bytesOf(*picture);
        }
    }

    // Lets go of the least recently used pictures past the bound, and forgets files long unused.
    void trim() {
        while (stats_.heldBytes > limit_) {
            auto oldest = entries_.end();
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->second.kept && (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            if (oldest == entries_.end()) break;
            stats_.heldBytes -= bytesOf(*oldest->second.kept);
            oldest->second.kept.reset();
            oldest->second.ahead = false;
        }
        while (entries_.size() > kMaxEntries) {
            auto oldest = entries_.end();
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (!it->second.kept && (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            if (oldest == entries_.end()) break;
            entries_.erase(oldest);
        }
    }

    std::mutex mutex_;
    std::map<FileKey, Entry> entries_;
    PictureCacheStats stats_;
    size_t limit_ = kPictureCacheBytes;
    uint64_t clock_ = 0;
};

Cache& cache() {
    static Cache* c = new Cache;  // never destroyed: pictures may still be let go of during exit
    return *c;
}

}  // namespace

Picture loadPictureFile(const std::string& utf8Name, std::string* error) { return cache().load(utf8Name, error); }
void readPictureAhead(const std::string& utf8Name) { (void)cache().load(utf8Name, nullptr, true); }
PictureCacheStats pictureCacheStats() { return cache().stats(); }
void setPictureCacheLimit(size_t bytes) { cache().setLimit(bytes); }
void clearPictureCache() { cache().clear(); }

}  // namespace platform
