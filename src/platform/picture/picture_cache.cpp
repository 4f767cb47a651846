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

// Files asked for once are still remembered (for their count) up to this many.
constexpr size_t kMaxEntries = 512;

size_t bytesOf(const Surface& s) { return size_t(s.width()) * size_t(s.height()) * sizeof(Pixel); }

}  // namespace

bool PictureCache::FileKey::operator<(const FileKey& o) const {
    return std::tie(device, inode, size, modifiedNs, changedNs) <
           std::tie(o.device, o.inode, o.size, o.modifiedNs, o.changedNs);
}

Picture PictureCache::load(const std::string& utf8Name, std::string* error, bool ahead) {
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
    Picture picture = codecs::loadOpenPicture(decoders_, fd, size, path, error);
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

PictureCacheStats PictureCache::stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
}

void PictureCache::setLimit(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    limit_ = bytes;
    trim();
}

void PictureCache::use(Entry& entry, const Picture& picture) {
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
void PictureCache::trim() {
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

}  // namespace platform
