#include "extras/read_state.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/files/files.h"

namespace extras {

namespace {

constexpr std::string_view kHeader = "morvane read state 1";
constexpr std::string_view kFolderLine = "folder ";
// A scenario holds at most 1002 texts; this leaves room for the texts of many versions of it.
constexpr platform::FileCap kReadStateCap{8u << 20, "a read state"};
// The data home's game folders looked through for the state of a changed scenario.
constexpr size_t kFoldersLookedAt = 4096;

std::optional<uint64_t> hexKey(std::string_view line) {
    if (line.size() != 16) return std::nullopt;
    uint64_t key = 0;
    for (char c : line) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        key = key << 4 | uint64_t(digit);
    }
    return key;
}

std::optional<std::string> fileText(const std::string& path) {
    auto bytes = platform::readFile(path, kReadStateCap);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

uint64_t ReadState::textKey(std::string_view original) {
    // FNV-1a, as the game's id: the same words give the same key on every machine.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : original) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string ReadState::encode(const std::unordered_set<uint64_t>& read, std::string_view gameFolder) {
    std::vector<uint64_t> keys(read.begin(), read.end());
    std::sort(keys.begin(), keys.end());
    std::string out(kHeader);
    out += '\n';
    // A folder name with a line end in it is not written: the state is then found by the game's id only.
    if (gameFolder.find_first_of("\r\n") == std::string_view::npos) {
        out += kFolderLine;
        out += gameFolder;
        out += '\n';
    }
    char line[18];
    for (uint64_t key : keys) {
        std::snprintf(line, sizeof line, "%016llx\n", static_cast<unsigned long long>(key));
        out += line;
    }
    return out;
}

std::unordered_set<uint64_t> ReadState::decode(std::string_view bytes, std::string* gameFolder) {
    std::unordered_set<uint64_t> read;
    platform::SplitLineSource lines{std::string(bytes)};
    const std::optional<std::string> first = lines.next();
    if (!first || *first != kHeader) return read;
    while (const std::optional<std::string> line = lines.next()) {
        if (line->starts_with(kFolderLine)) {
            if (gameFolder) *gameFolder = line->substr(kFolderLine.size());
        } else if (const std::optional<uint64_t> key = hexKey(*line)) {
            read.insert(*key);
        }
    }
    return read;
}

ReadState::ReadState(std::string path, std::string gameFolder) : path_(std::move(path)), gameFolder_(std::move(gameFolder)) {
    if (path_.empty()) return;
    if (const std::optional<std::string> text = fileText(path_)) {
        read_ = decode(*text);
        return;
    }
    // None for this scenario yet: the newest state of the same game folder under another id (the scenario
    // was compiled again) keeps what was read of the texts that stayed.
    const size_t slash = path_.rfind('/');
    const size_t above = slash == std::string::npos || slash == 0 ? std::string::npos : path_.rfind('/', slash - 1);
    if (above == std::string::npos) return;
    const std::string home = path_.substr(0, above), name = path_.substr(slash + 1);
    std::optional<int64_t> newest;
    for (const std::string& folder : platform::folderEntries(home, kFoldersLookedAt)) {
        const std::string candidate = home + "/" + folder + "/" + name;
        const std::optional<int64_t> time = platform::regularFileTime(candidate);
        if (!time || (newest && *time <= *newest)) continue;
        const std::optional<std::string> text = fileText(candidate);
        std::string owner;
        std::unordered_set<uint64_t> read = text ? decode(*text, &owner) : std::unordered_set<uint64_t>{};
        if (owner != gameFolder_ || gameFolder_.empty()) continue;
        newest = time;
        read_ = std::move(read);
        changed_ = true;  // written under this scenario's id at exit
    }
}

bool ReadState::isRead(std::string_view original) const { return read_.contains(textKey(original)); }

void ReadState::shown(const ShownText& text) {
    if (text.kind != "text") return;
    if (read_.insert(textKey(text.hasOriginal ? text.original : text.text)).second) changed_ = true;
}

void ReadState::closing() {
    if (!changed_ || path_.empty()) return;
    std::string error;
    if (!save(&error)) platform::diagnostic("the read state was not saved: " + error);
}

bool ReadState::save(std::string* error) {
    const size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0 && !platform::makeFolders(path_.substr(0, slash), error)) return false;
    const std::string bytes = encode(read_, gameFolder_);
    if (!platform::replaceFileAtomically(path_, std::vector<uint8_t>(bytes.begin(), bytes.end()), error)) return false;
    changed_ = false;
    return true;
}

std::string readStatePathBeside(const std::string& flagFallback) {
    const size_t slash = flagFallback.rfind('/');
    if (flagFallback.empty() || slash == std::string::npos) return {};
    return flagFallback.substr(0, slash) + "/read.state";
}

}  // namespace extras
