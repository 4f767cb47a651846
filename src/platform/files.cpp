/*
 * Finds files whose names come with backslashes or in another case, and reads, writes and replaces
 * files through POSIX calls. ByteFile and readFile() pass their path through nativePath() first;
 * replaceFileAtomically() takes its path as it stands. The line sources hold the whole text and
 * hand out one line per call, with readFile() supplying the bytes for a file. The program folder's
 * override is shared by the whole process and kept under a mutex.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Folds A to Z only; other bytes, such as those of accented letters in UTF-8, must be equal.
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

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of folder that matches name without regard to case; the smallest such name when several do,
// so the choice does not depend on the order of the directory.
std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = readdir(dir)) {
        std::string_view entry = e->d_name;
        // The name is copied, since the next readdir() may overwrite the entry. Smallest goes by
        // byte value: SAVE.DAT comes before Save.dat.
        if (sameIgnoringCase(entry, name) && (!best || entry < *best)) best = std::string(entry);
    }
    closedir(dir);
    return best;
}

// Reads errno, so it must run before another call can change it.
std::string errorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::mutex folderMutex;
std::optional<std::string> folderOverride;

}  // namespace

// Tries the path as given, then rebuilds it part by part from the left, preferring an exact name
// to one in another case. A part that is not there is kept as asked, so a new file can still be
// made in a folder that was found: DATA\New.txt gives data/New.txt where the folder is called
// data.
std::string nativePath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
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
            if (lost || part == "." || part == ".." || exists(exact)) {
                result = exact;
            } else if (auto found = findIgnoringCase(folder, part)) {
                result = candidate + *found;
            } else {
                result = exact;
                lost = true;
            }
        }
        if (slash < p.size() && (slash + 1 == p.size())) result += '/';
        i = slash + 1;
    }
    return result;
}

std::string programFolder() {
    {
        std::lock_guard<std::mutex> lock(folderMutex);
        if (folderOverride) return *folderOverride;
    }
    std::string exe(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0) return ".";
    exe.resize(size_t(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    // For a program right under the root, substr() would give an empty string.
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

void setProgramFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::lock_guard<std::mutex> lock(folderMutex);
    folderOverride = std::move(folder);
}

// Creates the file if it is missing. When it cannot be opened for writing it is opened for reading
// only, and error_ keeps the reason even if that works. If both fail, fd_ is -1 and reads give
// zeros.
ByteFile::ByteFile(const std::string& path) {
    std::string native = nativePath(path);
    fd_ = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        writable_ = true;
        return;
    }
    error_ = errorText("cannot open for writing", native);
    fd_ = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {  // a folder reads as nothing
        ::close(fd_);
        fd_ = -1;
    }
}

ByteFile::~ByteFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Always gives n bytes, zeros where the file has none, and moves the position by n regardless. At
// position 10 of a 12-byte file, read(4) gives two bytes and two zeros and leaves the position at
// 14.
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

bool ByteFile::write(const uint8_t* data, size_t n) {
    if (!writable_) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(fd_, data + done, n - done, off_t(position_ + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += size_t(r);
    }
    // Unlike read(), this moves only past the bytes that were really transferred.
    position_ += done;
    return done == n;
}

uint64_t ByteFile::size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
    return uint64_t(st.st_size);
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
    std::string native = nativePath(path);
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    // The size only reserves memory; the loop reads to the end of the file, even if it has grown
    // since.
    out.reserve(size_t(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        out.insert(out.end(), buffer, buffer + r);
    }
    ::close(fd);
    return out;
}

// The bytes go to a temporary file, which then takes the target's name in one step. Until that
// rename the old file keeps its contents, and a failure on the way removes the temporary file.
bool replaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    const std::string& target = path;
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat old;
    bool hadOld = stat(target.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return fail(errorText("cannot replace", target));
    }

    // In the target's own folder, since rename() cannot cross file systems. mkstemp() fills in the
    // six X in place.
    std::string temp = folder + "/." + name + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail(errorText("cannot create a temporary file in", folder));
    auto abandon = [&](const char* what) {
        // The message is made first, because close() and unlink() may change errno.
        std::string message = errorText(what, temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(std::move(message));
    };
    if (hadOld) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        // umask() can be read only by setting it, hence the second call. A mask of 022 gives a new
        // file 0644; mkstemp() alone would leave it at 0600.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = ENOSPC;
            return abandon("cannot write");
        }
        done += size_t(r);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (fsync(fd) != 0) return abandon("cannot flush");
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

// A line ends at CR, LF or the pair CR LF. An ending at the very end of the text adds no empty
// line: "a", LF, LF, "b" gives three lines, but "a", LF gives one.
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
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
    ++line_;
    return line;
}

FileLineSource::FileLineSource(const std::string& path) : FileLineSource(readFile(path)) {}

// A file that cannot be read yields no lines, just like an empty one; opened_ tells the two apart.
FileLineSource::FileLineSource(std::optional<std::vector<uint8_t>> bytes)
    : SplitLineSource(bytes ? std::string(bytes->begin(), bytes->end()) : std::string()),
      opened_(bytes.has_value()) {}

}  // namespace platform
