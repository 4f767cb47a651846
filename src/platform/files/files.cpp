/*
 * Finds, reads, creates and replaces files through POSIX calls. Reads go through openChecked,
 * which refuses by kind, and readWhole, which holds the size to a cap; ByteFile shares openChecked
 * but keeps its own position. Replacement resolves links, fills a temporary beside the target and
 * renames it, and a separate cleanup recognises leftovers by the name pattern used there. Failures
 * travel as errno until errorText or openErrorText turns them into a sentence, so those must run
 * before any call that could change errno. Line sources split text already in memory, while
 * StreamFile writes straight to its descriptor.
 */
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/text/text_codec.h"

namespace platform {

namespace {

// Only ASCII letters are folded, whatever the locale; the bytes of a multi-byte character must be
// equal.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
        if (x != y) return false;
    }
    return true;
}

// lstat does not follow a final link, so a dangling link counts as existing and nativePath keeps
// its name as written.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A name unzip made from a Japanese Windows archive keeps its CP932 bytes, while the scenario's names reach us
// as UTF-8: such an entry (one that is no UTF-8 but reads as CP932) is compared by its CP932 reading.
std::optional<std::string> cp932Reading(std::string_view entry) {
    const std::u16string asPath = fromPathBytes(entry);
    // A unit from 0xDC80 to 0xDCFF is taken as the mark of a byte that did not decode as UTF-8.
    const bool utf8 = std::none_of(asPath.begin(), asPath.end(), [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
    if (utf8 || hasInvalidCp932(entry)) return std::nullopt;
    return toUtf8(fromCp932(entry));
}

// The entry of folder that matches name without regard to case, by its bytes or by its CP932 reading; the
// smallest such name when several do, so the choice does not depend on the order of the directory.
std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) {
    // nativePath passes an empty folder for the first part of a relative path, which means the
    // current one.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = readdir(dir)) {
        std::string_view entry = e->d_name;
        bool matches = sameIgnoringCase(entry, name);
        if (!matches) {
            const auto reading = cp932Reading(entry);
            matches = reading && sameIgnoringCase(*reading, name);
        }
        // The name is kept as it stands on the disk, not in its CP932 reading, because the caller
        // builds a path to open from it.
        if (matches && (!best || entry < *best)) best = std::string(entry);
    }
    closedir(dir);
    return best;
}

// Reads errno, so call it straight after the failed call and before any close or unlink.
std::string errorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}


// The sentence for a failed open or stat of path, from errno.
FileError openErrorText(const std::string& path) {
    FileError e;
    e.errorNumber = errno;
    if (errno == ENOENT || errno == ENOTDIR) {
        // ENOTDIR gets the same sentence but leaves missing false: a part of the path above the
        // file is not a folder, so creating the file could not succeed.
        e.missing = errno == ENOENT;
        e.text = path + " does not exist";
    } else if (errno == ELOOP) {
        e.text = path + " is a loop of symbolic links";
    } else {
        e.text = errorText("cannot read", path);
    }
    return e;
}

// errorNumber stays 0 here, which is how ByteFile tells a refusal by kind from a failed system
// call.
FileError kindError(const std::string& path, mode_t mode) {
    return FileError{false, path + " is " + fileKindText(mode) + ", not a file"};
}

// A regular file, or a FIFO when fifoToo: what may be opened at all.
bool openable(mode_t mode, bool fifoToo) { return S_ISREG(mode) || (fifoToo && S_ISFIFO(mode)); }

// Opens with O_NONBLOCK so that a FIFO cannot hang the open; refuses what openable does not take, before the
// open when it can (opening a device can have effects of its own) and after it (the path may have changed in
// between); clears O_NONBLOCK for the reads and writes that follow.
int openChecked(const std::string& path, int flags, bool fifoToo, FileError* error, struct stat* st) {
    auto fail = [&](FileError e) {
        if (error) *error = std::move(e);
        return -1;
    };
    // A failed stat is not an error yet: with O_CREAT the open may still make the file, and
    // otherwise the open supplies the errno to report.
    if (::stat(path.c_str(), st) == 0 && !openable(st->st_mode, fifoToo)) return fail(kindError(path, st->st_mode));
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return fail(openErrorText(path));
    if (::fstat(fd, st) != 0 || !openable(st->st_mode, fifoToo)) {
        FileError e = kindError(path, st->st_mode);
        ::close(fd);
        return fail(std::move(e));
    }
    int fl = ::fcntl(fd, F_GETFL);
    // Only the O_NONBLOCK bit is taken out; the other status flags go back as they were read.
    if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

// "flags" gives ".", "/flags" gives "/" and "save/flags" gives "save", so the result can always be
// opened as a folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to where it ends, whether a file is there or not. false (errno ELOOP)
// after as many links as the system itself follows.
bool followLinks(const std::string& path, std::string& out) {
    std::string p = path;
    // The first pass looks at path itself and the other 40 at link targets, so a chain of 40 links
    // still resolves and a 41st link gives ELOOP.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        // A name with nothing behind it ends the chain as well, which lets a dangling link be
        // written through to the file it names.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = p;
            return true;
        }
        std::string target(4096, '\0');
        ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n <= 0) {
            out = p;
            return true;
        }
        // readlink adds no terminating zero; its return value is the only length there is.
        target.resize(size_t(n));
        // A relative target counts from the folder of the link, not from the current one:
        // "save/flags" pointing to "../old" becomes "save/../old".
        p = target.front() == '/' ? target : folderOf(p) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

// Shared by replaceFileAtomically, which writes it, and isTemporaryOf, which looks for it.
// Changing it would leave earlier leftovers unrecognised.
constexpr char kTempMark[] = ".morvane-tmp-";

// The six characters mkstemp puts in place of XXXXXX; letters and digits are accepted and nothing
// else.
bool mkstempLetters(std::string_view s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// ".NAME.morvane-tmp-XXXXXX", or ".NAME.XXXXXX" as older versions made them.
bool isTemporaryOf(std::string_view entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = entry.substr(prefix.size());
    // The prefix has already consumed the dot that begins the mark, so the mark is compared
    // without it. For the name "flags", the prefix is ".flags." and what remains is the mark and
    // six characters, or the six characters alone.
    const std::string_view mark = std::string_view(kTempMark).substr(1);
    if (rest.size() > mark.size() && rest.substr(0, mark.size()) == mark) rest.remove_prefix(mark.size());
    return mkstempLetters(rest);
}

int removeTemporariesIn(const std::string& folder, const std::string& name, int minAgeSeconds) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    const time_t now = time(nullptr);
    int removed = 0;
    while (dirent* e = readdir(dir)) {
        if (!isTemporaryOf(e->d_name, name)) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st;
        // Not a link or anything else of that name: only a regular file is one of ours.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file dated in the future gives a negative age and stays too.
        if (now - st.st_mtime < minAgeSeconds) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

}  // namespace

std::string fileKindText(unsigned mode) {
    if (S_ISREG(mode)) return "a file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

std::string overCapText(const std::string& path, uint64_t size, FileCap cap) {
    // The shift rounds down to whole MiB: 16777216 gives 16. A cap under 1 MiB is shown in bytes
    // alone.
    std::string mib = cap.bytes >= (1u << 20) ? " (" + std::to_string(cap.bytes >> 20) + " MiB)" : "";
    return path + " has " + std::to_string(size) + " bytes; " + cap.what + " may have at most " +
           std::to_string(cap.bytes) + mib;
}

int openForReading(const std::string& path, FileError* error, bool fifoToo, uint64_t* size) {
    struct stat st;
    int fd = openChecked(path, O_RDONLY, fifoToo, error, &st);
    // A FIFO has no size to tell beforehand, so it reports 0, and readWhole then relies on its
    // check inside the loop.
    if (fd >= 0 && size) *size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    return fd;
}

// Walks the path from the left and builds result from names as they are on the disk, so each
// lookup happens in the folder really found. With "data/pic.bmp" on the disk, "Data\PIC.BMP" first
// becomes "Data/PIC.BMP", then result grows to "data" and to "data/pic.bmp". Repeated slashes
// between parts shrink to one, since empty parts are skipped.
std::string nativePath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // The path as written wins when it exists, which also spares the folder scans in the common
    // case.
    if (p.empty() || exists(p)) return p;

    std::string result;
    size_t i = 0;
    if (p[0] == '/') {
        result = "/";
        i = 1;
    }
    bool lost = false;  // once a folder is missing, nothing below it can be found
    while (i <= p.size()) {
        size_t slash = p.find('/', i);
        if (slash == std::string::npos) slash = p.size();
        std::string part = p.substr(i, slash - i);
        if (!part.empty()) {
            std::string folder = result;
            std::string candidate = result;
            if (!candidate.empty() && candidate.back() != '/') candidate += '/';
            std::string exact = candidate + part;
            // The exact name is tried before any scan, so of "A.BMP" and "a.bmp" in one folder the
            // one asked for is taken.
            if (lost || part == "." || part == ".." || exists(exact)) {
                result = exact;
            } else if (auto found = findIgnoringCase(folder, part)) {
                result = candidate + *found;
            } else {
                result = exact;
                lost = true;
            }
        }
        // A slash at the very end is put back, since the loop adds separators only in front of a
        // part.
        if (slash < p.size() && (slash + 1 == p.size())) result += '/';
        i = slash + 1;
    }
    return result;
}

// Falls back to "." when the link cannot be read or has no slash, so the caller gets a usable
// folder in every case.
std::string executableFolder() {
    std::string exe(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0) return ".";
    exe.resize(size_t(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

ByteFile::ByteFile(const std::string& path) {
    std::string native = nativePath(path);
    struct stat st;
    FileError why;
    // Mended: a FIFO hung the open and a device was read without end; only a regular file is opened, and a
    // missing one is created as the original did.
    fd_ = openChecked(native, O_RDWR | O_CREAT, false, &why, &st);
    if (fd_ >= 0) {
        writable_ = true;
        return;
    }
    if (why.errorNumber == 0 || why.errorNumber == ELOOP) {
        error_ = why.text;  // not a file, or a loop: not worth a second try
        return;
    }
    // Set before the second try and not cleared by it: a file that opens only for reading has ok()
    // true, writable() false and the reason here.
    error_ = "cannot open for writing " + native + ": " + std::strerror(why.errorNumber);
    fd_ = openChecked(native, O_RDONLY, false, &why, &st);
}

ByteFile::~ByteFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Reads with pread, so position_ is the only position and the descriptor's own offset plays no
// part. A failed read is treated like the end of the file. In a 10-byte file at position 8,
// read(4) gives two bytes and two zeros and leaves the position at 12.
std::vector<uint8_t> ByteFile::read(size_t n) {
    std::vector<uint8_t> out(n, 0);
    size_t got = 0;
    while (fd_ >= 0 && got < n) {
        ssize_t r = ::pread(fd_, out.data() + got, n - got, off_t(position_ + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += size_t(r);
    }
    position_ += n;
    return out;
}

// Unlike read, this moves the position only by what was written, so after a partial write it
// stands behind the last byte that went out. Writing beyond the end leaves a gap that reads as
// zeros.
bool ByteFile::write(const uint8_t* data, size_t n) {
    if (!writable_) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(fd_, data + done, n - done, off_t(position_ + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += size_t(r);
    }
    position_ += done;
    return done == n;
}

uint64_t ByteFile::size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
    return uint64_t(st.st_size);
}

namespace {

// Checks the cap twice: against the reported size before memory is reserved, then against the
// bytes really received before each block is added. A file of exactly cap.bytes passes.
std::optional<std::vector<uint8_t>> readWhole(const std::string& native, FileCap cap, FileError* error, bool fifoToo) {
    uint64_t size = 0;
    int fd = openForReading(native, error, fifoToo, &size);
    if (fd < 0) return std::nullopt;
    auto fail = [&](std::string text) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = FileError{false, std::move(text)};
        ::close(fd);
        return std::nullopt;
    };
    if (size > cap.bytes) return fail(overCapText(native, size, cap));
    std::vector<uint8_t> out;
    out.reserve(size_t(size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            // Saved first, because building the message may change errno.
            const int code = errno;
            std::string text = errorText("cannot read", native);
            if (error) *error = FileError{false, std::move(text), code};
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        // A file that grows while it is read (or says it is empty, as those under /proc do) is held to the cap.
        if (out.size() + size_t(r) > cap.bytes) return fail(overCapText(native, out.size() + size_t(r), cap));
        out.insert(out.end(), buffer, buffer + r);
    }
    ::close(fd);
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> readFile(const std::string& path, FileCap cap, FileError* error) {
    return readWhole(nativePath(path), cap, error, false);
}

// Skips nativePath, so the name must match exactly, and a FIFO is let through.
std::optional<std::vector<uint8_t>> readFileOrPipe(const std::string& path, FileCap cap, FileError* error) {
    return readWhole(path, cap, error, true);
}

// The order is what keeps the old file whole: write the temporary, set its mode, flush, close, and
// only then rename. Every failure before the rename removes the temporary and leaves the target
// untouched.
bool replaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    // Mended: a flag file that was a link to a file elsewhere lost the link to the rename, and its target was
    // never updated; the file the link names is replaced, in its own folder. A device or FIFO at the end was
    // replaced by a regular file; it is refused.
    std::string target;
    if (!followLinks(path, target)) return fail(path + " is a loop of symbolic links");
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);

    struct stat old;
    bool hadOld = stat(target.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) {
        std::string message = "cannot replace " + target + ": it is " + fileKindText(old.st_mode) + ", not a file";
        if (S_ISDIR(old.st_mode)) message += std::string(" (") + std::strerror(EISDIR) + ")";
        return fail(std::move(message));
    }

    // It must lie in the target's folder, because rename cannot cross from one file system to
    // another. mkstemp overwrites the XXXXXX in this string, so later steps find the real name in
    // it.
    std::string temp = folder + "/." + name + kTempMark + "XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail(errorText("cannot create a temporary file in", folder));
    auto abandon = [&](const char* what) {
        // The message is built before close and unlink, which could replace the errno it reports.
        std::string message = errorText(what, temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(std::move(message));
    };
    if (hadOld) {
        // mkstemp creates the file with mode 0600, so without this a replaced file would lose its
        // permissions.
        fchmod(fd, old.st_mode & 07777);
    } else {
        // umask can be read only by setting it, hence the second call to put it back. A mask of
        // 022 gives a new file 0666 & ~022 = 0644, as a plain open would.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A write that returns 0 sets no errno, and the message needs one.
            if (r == 0) errno = ENOSPC;
            return abandon("cannot write");
        }
        done += size_t(r);
    }
    // Without the flush, a crash after the rename could leave the new name on a file whose data
    // never reached the disk.
    if (fsync(fd) != 0) return abandon("cannot flush");
    // Not sent through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        std::string message = errorText("cannot close", temp);
        ::unlink(temp.c_str());
        return fail(std::move(message));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        std::string message = errorText("cannot rename over", target);
        ::unlink(temp.c_str());
        return fail(std::move(message));
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

int removeStaleTemporaries(const std::string& path, int minAgeSeconds) {
    int removed = removeTemporariesIn(folderOf(path), nameOf(path), minAgeSeconds);
    std::string target;
    // For a link, the temporary was made beside the file it names, so that folder is searched too.
    // The comparison avoids a second pass over the same place when path is no link.
    if (followLinks(path, target) && target != path)
        removed += removeTemporariesIn(folderOf(target), nameOf(target), minAgeSeconds);
    return removed;
}

bool isRegularFile(const std::string& path) { return regularFileTime(path).has_value(); }

std::optional<int64_t> regularFileTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005, so two writes
    // within one second can still differ.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool folderWritable(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

bool makeFolders(const std::string& path, std::string* error) {
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        // On the last pass slash is npos and substr returns the whole path, so the last folder is
        // made without needing a slash after it.
        const std::string part = path.substr(0, slash);
        struct stat st {};
        if (::stat(part.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            if (error) *error = "cannot make the folder " + path + ": " + part + " is not a folder";
            return false;
        }
        // EEXIST is accepted because another process may make the folder between the stat and this
        // call.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = "cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool createNewFile(const std::string& path, bool* taken) {
    // O_EXCL makes the test and the creation one step, so two processes cannot both get the name.
    // A link of that name counts as taken, even a dangling one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Stays false for other failures, such as a folder that cannot be written, so a caller can
    // tell when another name is worth trying.
    if (taken) *taken = fd < 0 && errno == EEXIST;
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs after a short write too. It also flushes the buffer, so
    // a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::vector<std::string> folderEntries(const std::string& folder, size_t most) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // The limit applies in directory order, before the sort: in a larger folder, the names
        // kept are not necessarily the first in the alphabet.
        if (names.size() == most) break;
        names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int openForAppendingNonBlocking(const std::string& path) {
    // O_APPEND puts each write at the current end even when other processes write too; O_NOCTTY
    // keeps a terminal at path from becoming the controlling one.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
}

// In "a\r\n\r\nb" the lines are "a", an empty one and "b". An empty line is an empty string; only
// nullopt means the end, and it leaves lineNumber() at the last line returned.
std::optional<std::string> SplitLineSource::next() {
    if (pos_ >= text_.size()) return std::nullopt;
    size_t end = text_.find_first_of("\r\n", pos_);
    std::string line;
    if (end == std::string::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
    } else {
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        // Only LF directly after CR belongs to the same end; LF followed by CR makes two ends.
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
    ++line_;
    return line;
}

namespace {

// Returns bytes and error together so that FileLineSource can read the file once, before its base
// class is constructed, and fill all its parts from that one result.
std::pair<std::optional<std::vector<uint8_t>>, FileError> readWithError(const std::string& path, FileCap cap) {
    FileError error;
    auto bytes = readFile(path, cap, &error);
    return {std::move(bytes), std::move(error)};
}

}  // namespace

FileLineSource::FileLineSource(const std::string& path, FileCap cap) : FileLineSource(readWithError(path, cap)) {}

// A failed read gives the base an empty text, so next() returns nullopt at once; opened() is what
// tells this from an empty file.
FileLineSource::FileLineSource(std::pair<std::optional<std::vector<uint8_t>>, FileError> read)
    : SplitLineSource(read.first ? std::string(read.first->begin(), read.first->end()) : std::string()),
      opened_(read.first.has_value()),
      error_(std::move(read.second)) {}

StreamFile::~StreamFile() { close(); }

bool StreamFile::open(const std::string& path) {
    close();
    // No O_APPEND here: on Linux it would make pwrite add at the end whatever the offset, and
    // writeAt could not go back to earlier bytes.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

// Uses the descriptor's own offset, which the pwrite in writeAt does not move, so appending goes
// on at the right place after a writeAt. Returns false when no file is open, even for n = 0.
bool StreamFile::append(const uint8_t* data, size_t n) {
    while (fd_ >= 0 && n > 0) {
        const ssize_t done = ::write(fd_, data, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        n -= size_t(done);
    }
    return fd_ >= 0;
}

bool StreamFile::writeAt(uint64_t offset, const uint8_t* data, size_t n) {
    while (fd_ >= 0 && n > 0) {
        const ssize_t done = ::pwrite(fd_, data, n, off_t(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        n -= size_t(done);
        offset += uint64_t(done);
    }
    return fd_ >= 0;
}

// Closing when nothing is open counts as success. The destructor and open() drop the result, so a
// caller who must know whether the data arrived calls this itself.
bool StreamFile::close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    // Cleared after a failure too: Linux has released the descriptor by then, and a second close
    // could hit a file opened since.
    fd_ = -1;
    return ok;
}

// Adds nothing to a line that goes whole, so line must bring its own line end.
int writeLineWithoutWaiting(int fd, std::string_view line) {
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // If 4096 of 10000 bytes went out before the reader fell behind, the rest is dropped.
            // The newline is a single attempt whose own failure is ignored.
            if (done > 0) (void)!::write(fd, "\n", 1);
            return EAGAIN;
        }
        return n < 0 ? errno : EIO;
    }
    return 0;
}

}  // namespace platform
