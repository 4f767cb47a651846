#pragma once
// File services: names looked up the way the game's home system did (backslashes, no regard to case),
// the program folder, byte access that creates a missing file, atomic replacement, line input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Backslashes become '/'; then each component is looked up: the exact name first, else a
// case-insensitive (ASCII letters) match in its folder. Components that exist in neither form are kept
// as written, so the result is the best path even for a file that does not exist yet.
std::string nativePath(std::string_view path);

// The folder of the running executable (/proc/self/exe), without a trailing separator. The game's folder is
// the run's own (GamePaths).
std::string executableFolder();

// How much of one kind of file is read into memory at most. A file over its cap is refused by name, so a
// hostile or mistaken file (a link to a huge log) never makes the program allocate without bound.
struct FileCap {
    uint64_t bytes;
    const char* what;  // for the message: "a picture"
};
// The game shows 640 x 480 pictures (a 24-bit BMP of that size is 900 KB); 16 MiB still takes a 2048 x 2048
// 24-bit BMP.
inline constexpr FileCap kPictureCap{16u << 20, "a picture"};
// 1002 records, each holding one text of the longest length a record can store (65535 bytes).
inline constexpr FileCap kScenarioCap{64u << 20, "a scenario"};
// The flag file holds 492 bytes; bytes after them are kept as they are, within reason.
inline constexpr FileCap kFlagFileCap{1u << 20, "a flag file"};
// A piece of a story game is tens of kilobytes of MIDI.
inline constexpr FileCap kMusicCap{4u << 20, "a MIDI piece"};
// Six minutes of 44.1 kHz 16-bit stereo; the game's waves are effects of a few seconds.
inline constexpr FileCap kWaveCap{64u << 20, "a wave"};
// RIFF sizes are 32 bits, so no larger file can be a soundfont. Only its structure is read into memory;
// the samples are read from the file as the music needs them.
inline constexpr FileCap kSoundfontCap{(uint64_t{1} << 32) + 8, "a soundfont"};
// A translation catalogue (PO or MO): ten times the largest real game's.
inline constexpr FileCap kTranslationCap{64u << 20, "a translation"};
// Any other file of the game, for callers that name no cap.
inline constexpr FileCap kGameFileCap{64u << 20, "a game file"};

// Why a file could not be read: missing is set when nothing is there (a dangling link included), so callers
// that create a missing file can tell; text is a sentence that names the file.
struct FileError {
    bool missing = false;
    std::string text;
    int errorNumber = 0;  // errno of the open or read that failed; 0 when refused for what the file is
};

// What stands at path, links followed, as a message puts it: "a folder", "a FIFO", "a device", "a socket";
// "a file" for a regular file.
std::string fileKindText(unsigned mode);

// "PATH has N bytes; a picture may have at most M (16 MiB)".
std::string overCapText(const std::string& path, uint64_t size, FileCap cap);

// Opens path (taken as it is) for reading, links followed. Only a regular file is opened, or also a FIFO when
// fifoToo is set (a stream the caller reads as it comes); anything else is refused before it is opened.
// The open does not block (a FIFO without a writer would hang it); the descriptor is made blocking after.
// -1 and *error filled on failure; *size gets the file's size.
int openForReading(const std::string& path, FileError* error, bool fifoToo = false, uint64_t* size = nullptr);

// Byte access to one file as the game's file statements had it: opening creates a missing file, reads
// past the end give zeros, writes go at the current position and never truncate.
// When the file cannot be created or opened for writing it is still read if it can be; when it cannot
// be opened at all it behaves as an empty file (ok() is false). Only a regular file is opened (a missing
// one is created, through a dangling link too): a folder, FIFO or device behaves as an empty file and is
// never written.
class ByteFile {
public:
    explicit ByteFile(const std::string& path);
    ~ByteFile();
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool writable() const { return writable_; }
    // The reason the file could not be opened for writing, or at all (empty when it was).
    const std::string& error() const { return error_; }

    // n bytes from the current position; bytes past the end read as zero. The position moves by n.
    std::vector<uint8_t> read(size_t n);
    // Writes at the current position; false when nothing or not everything could be written.
    bool write(const uint8_t* data, size_t n);
    void seek(uint64_t position) { position_ = position; }
    uint64_t position() const { return position_; }
    uint64_t size() const;

private:
    int fd_ = -1;
    bool writable_ = false;
    uint64_t position_ = 0;
    std::string error_;
};

// The whole file (looked up with nativePath); nullopt, and why in *error, when it cannot be read, is not a
// regular file or is larger than cap.
std::optional<std::vector<uint8_t>> readFile(const std::string& path, FileCap cap = kGameFileCap,
                                             FileError* error = nullptr);

// The same for a path taken as it is (no lookup) that may also be a FIFO, read to its end: a script handed
// over as `--run <(...)` is a pipe. A FIFO without a writer reads as empty rather than waiting for one.
std::optional<std::vector<uint8_t>> readFileOrPipe(const std::string& path, FileCap cap, FileError* error = nullptr);

// Writes a temporary file in the same folder, flushes it to disk and renames it over path, so the old
// file stays whole when anything fails. false and a reason in *error on failure. The path is taken as it
// is (no lookup without regard to case): pass nativePath(name) to replace a file whatever its case.
// A symbolic link is followed to the file it names (which need not exist yet), and that file is replaced
// in its own folder, so the link stays. Anything but a regular file at the end is refused.
// The temporary is named ".NAME.morvane-tmp-XXXXXX", so one left by a killed process can be told apart.
bool replaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Removes the temporaries replaceFileAtomically left for path when its process was killed: regular files
// named ".NAME.morvane-tmp-XXXXXX", or ".NAME.XXXXXX" as older versions named them, in the folder of path
// and, when path is a link, of the file it names. Only those not written for minAgeSeconds go, so the
// temporary of another instance saving right now stays. Returns how many were removed.
int removeStaleTemporaries(const std::string& path, int minAgeSeconds = 60);

// What the game and the toolkit ask of the disk beyond reading and replacing whole files; the one place of
// the program outside src/backends that calls the C library's file functions (scripts/check-boundary).

// A regular file stands at path (taken as it is), links followed.
bool isRegularFile(const std::string& path);
// The modification time (nanoseconds since the epoch) of the regular file at path, links followed; nullopt
// when there is none.
std::optional<int64_t> regularFileTime(const std::string& path);
// The process may create files in the folder.
bool folderWritable(const std::string& folder);
// Makes path and the folders above it (mode 0700 for new ones, as the XDG rules ask); false and why in *error.
bool makeFolders(const std::string& path, std::string* error);
// Creates path as a new, empty file (mode 0644), never one that exists: *taken is set when the name was taken.
bool createNewFile(const std::string& path, bool* taken);
// Writes bytes to path, created or truncated; false when not all of them reached it.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool removeFile(const std::string& path);
// A file written from its start as its data comes (created or truncated, mode 0644), whose first bytes may
// be written again at the end: a recording that streams to the disk and fills in its sizes when it closes.
class StreamFile {
public:
    StreamFile() = default;
    ~StreamFile();
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    // Writes at the end of what was written; false when not all of it reached the file.
    bool append(const uint8_t* data, size_t n);
    // Writes over bytes already written, at offset.
    bool writeAt(uint64_t offset, const uint8_t* data, size_t n);
    // Whether the file closed without an error.
    bool close();

private:
    int fd_ = -1;
};

// The names in folder (without "." and ".."), sorted; at most `most` of them; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder, size_t most);
// Opens path for appending, created when missing (mode 0644), without blocking then or at any write: a FIFO
// without a reader fails at once (errno ENXIO). -1 with errno set on failure.
int openForAppendingNonBlocking(const std::string& path);

// Lines of undecoded bytes, without their line ends.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual std::optional<std::string> next() = 0;
};

// Splits at CR LF, a lone LF or a lone CR; the last line may lack an end (an end at the very end of the
// file makes no extra empty line).
class SplitLineSource : public LineSource {
public:
    explicit SplitLineSource(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> next() override;
    // 1-based number of the line the last next() returned.
    int lineNumber() const { return line_; }

private:
    std::string text_;
    size_t pos_ = 0;
    int line_ = 0;
};

// Reads the whole file at once (looked up with nativePath).
class FileLineSource : public SplitLineSource {
public:
    explicit FileLineSource(const std::string& path, FileCap cap = kScenarioCap);
    bool opened() const { return opened_; }
    // Why it was not opened.
    const FileError& error() const { return error_; }

private:
    explicit FileLineSource(std::pair<std::optional<std::vector<uint8_t>>, FileError> read);
    bool opened_ = false;
    FileError error_;
};

// Lines from a string, for tests and tools.
class StringLineSource : public SplitLineSource {
public:
    explicit StringLineSource(std::string text) : SplitLineSource(std::move(text)) {}
};

// Writes line to fd (a pipe or file opened non-blocking) without ever waiting: 0 when all of it went, EAGAIN
// when the reader is not ready (a line up to the pipe's buffer goes whole or not at all; a longer one cut
// short gets a newline, so that the next starts on a line of its own), else the errno of the failed write.
int writeLineWithoutWaiting(int fd, std::string_view line);

}  // namespace platform
