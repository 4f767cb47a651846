#include "platform/audio/music_programs.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/audio/midi_data.h"
#include "platform/files/files.h"

namespace platform {

namespace {

constexpr int kDrumBank = 128;
constexpr int kDrumChannel = 9;
// Larger files in the game folder are not music (a piece of a story game is tens of kilobytes).
constexpr uintmax_t kMaxPieceBytes = kMusicCap.bytes;

bool isMidiFile(const std::filesystem::path& path) {
    int fd = openForReading(path.string(), nullptr);
    if (fd < 0) return false;
    uint8_t head[12] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    const size_t n = got > 0 ? size_t(got) : 0;
    return (n >= 4 && std::memcmp(head, "MThd", 4) == 0) ||
           (n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMID", 4) == 0);
}

}  // namespace

void MusicPrograms::addPiece(const std::vector<uint8_t>& smf) {
    const MidiKeysPlayed played = keysPlayed(smf);
    for (const MidiProgramUse& use : programsUsed(smf)) {
        if (use.channel == kDrumChannel || use.program >= melodic.size()) continue;
        melodic.set(use.program);
        melodicKeys[use.program] |= played.keys[use.channel];
    }
    drumKeys |= played.keys[kDrumChannel];
}

void MusicPrograms::addFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError) || entry.file_size(fileError) > kMaxPieceBytes || fileError) continue;
        if (!isMidiFile(entry.path())) continue;
        std::optional<std::vector<uint8_t>> bytes = readFile(entry.path().string(), kMusicCap);
        if (!bytes) continue;
        if (auto smf = unwrapMidi(bytes->data(), bytes->size())) addPiece(*smf);
    }
}

bool MusicPrograms::keeps(int bank, int program) const {
    // A melodic program is kept in every bank: which bank a channel ends up on depends on the
    // synthesizer's bank-select style and its fallbacks, and the variations are few.
    return bank == kDrumBank || program == 0 || (program >= 0 && program < int(melodic.size()) && melodic.test(size_t(program)));
}

MusicPrograms::Keys MusicPrograms::keys(int bank, int program) const {
    if (bank == kDrumBank) return drumKeys;
    if (program <= 0 || program >= int(melodicKeys.size())) return Keys().set();
    return melodicKeys[size_t(program)];
}

}  // namespace platform
