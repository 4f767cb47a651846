#pragma once
// File services: names looked up the way the game's home system did (backslashes, no regard to case),
// the program folder, byte access that creates a missing file, atomic replacement, line input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Backslashes become '/'; then each component is looked up: the exact name first, else a
// case-insensitive (ASCII letters) match in its folder. Components that exist in neither form are kept
// as written, so the result is the best path even for a file that does not exist yet.
std::string nativePath(std::string_view path);

// The folder of the running executable (/proc/self/exe), without a trailing separator, unless
// setProgramFolder overrode it (the --game option).
std::string programFolder();
void setProgramFolder(std::string folder);

// Byte access to one file as the game's file statements had it: opening creates a missing file, reads
// past the end give zeros, writes go at the current position and never truncate.
// When the file cannot be created or opened for writing it is still read if it can be; when it cannot
// be opened at all it behaves as an empty file (ok() is false).
class ByteFile {
public:
    explicit ByteFile(const std::string& path);
    ~ByteFile();
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool writable() const { return writable_; }
    // The reason the file could not be opened for writing (empty when it was).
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

// The whole file (looked up with nativePath); nullopt when it cannot be read.
std::optional<std::vector<uint8_t>> readFile(const std::string& path);

// Writes a temporary file in the same folder, flushes it to disk and renames it over path, so the old
// file stays whole when anything fails. false and a reason in *error on failure. The path is taken as it
// is (no lookup without regard to case): pass nativePath(name) to replace a file whatever its case.
bool replaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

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
    explicit FileLineSource(const std::string& path);
    bool opened() const { return opened_; }

private:
    explicit FileLineSource(std::optional<std::vector<uint8_t>> bytes);
    bool opened_ = false;
};

// Lines from a string, for tests and tools.
class StringLineSource : public SplitLineSource {
public:
    explicit StringLineSource(std::string text) : SplitLineSource(std::move(text)) {}
};

}  // namespace platform
