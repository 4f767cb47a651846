/*
 * Turns each command text into an action on a table of open devices keyed by alias. SendString
 * logs the text and has it parsed, then opens, plays or closes, and answers with a result code. An
 * open reads and checks the whole file before it asks for a device, so one that fails leaves the
 * table as it was. Without a backend the quiet devices stand in, and the wave one gets its range
 * from wavePlayRange, as the mixer does.
 */
#include "platform/audio/media_control.h"

#include <algorithm>

#include "platform/audio/midi_data.h"
#include "platform/files/files.h"

namespace platform {
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Devices for a media layer without a mixer: they keep the rules (positions, ranges), not the sound.
class QuietSequencer : public MediaDevice {
public:
    // One bound alone is enough to refuse, as in Mixer::playSequence.
    int32_t play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) override {
        return (fromMs || toMs) ? kMediaUnsupported : kMediaOk;
    }
};

class QuietWave : public MediaDevice {
public:
    explicit QuietWave(size_t frames) : frames_(frames) {}
    int32_t play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) override {
        auto range = wavePlayRange(frames_, position_, fromMs, toMs);
        if (!range) return kMediaOutOfRange;
        // A plain play after a full one gets the empty range end to end and still succeeds; a
        // refused play leaves the position alone.
        position_ = range->end;  // nothing sounds, so the play is over at once
        return kMediaOk;
    }

private:
    size_t frames_;
    size_t position_ = 0;
};

}  // namespace

std::optional<FrameRange> wavePlayRange(size_t clipFrames, size_t currentFrame, std::optional<uint32_t> fromMs,
                                        std::optional<uint32_t> toMs) {
    FrameRange range{currentFrame, clipFrames};
    if (fromMs) range.begin = framesForMs(*fromMs);
    if (toMs) range.end = framesForMs(*toMs);
    // Checked before the end is cut: with begin at most clipFrames, the cut cannot put the end
    // before the start, so callers can subtract the two unsigned values. For 1000 frames at
    // position 400, no bounds give 400 to 1000; a start at 1000 is an empty range, one at 1001 is
    // refused.
    if (range.begin > clipFrames || range.end < range.begin) return std::nullopt;
    // A play that asks for more than the file holds plays what there is rather than failing.
    if (range.end > clipFrames) range.end = clipFrames;
    return range;
}

bool MediaControl::AliasLess::operator()(std::string_view a, std::string_view b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char ca = lowerAscii(a[i]), cb = lowerAscii(b[i]);
        // Compared as unsigned, so bytes above 0x7F sort the same whether or not char is signed.
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    // A prefix sorts first. "Song" and "SONG" are neither less than the other, so the map takes
    // them as one key.
    return a.size() < b.size();
}

MediaControl::MediaControl(MediaBackend* backend, WaveDecoder decodeWave)
    : backend_(backend), decodeWave_(decodeWave) {}

// The mixer's devices call back into it as they are destroyed, so the backend must outlive this
// object.
MediaControl::~MediaControl() { devices_.clear(); }

bool MediaControl::isOpen(std::string_view alias) const { return devices_.find(alias) != devices_.end(); }

std::vector<std::string> MediaControl::takeCommandLog() {
    std::vector<std::string> out;
    out.swap(log_);
    return out;
}

void MediaControl::reportOnce(const std::string& path, const char* what) {
    if (reported_.first(path)) diagnosticf("sound file %s: %s", path.c_str(), what);
}

int32_t MediaControl::open(const MediaCommand& cmd) {
    // Comes before any file access: an alias in use gives this code even when the path is missing,
    // and its device stays.
    if (isOpen(cmd.alias)) return kMediaAliasInUse;
    const std::string path = nativePath(cmd.path);
    // Mended: a sound file that was a device was read until memory ran out, and a FIFO hung the game.
    const bool sequencer = cmd.type == MediaCommand::DeviceType::Sequencer;
    FileError why;
    auto bytes = readFile(path, sequencer ? kMusicCap : kWaveCap, &why);
    if (!bytes) {
        // The reason names the file, as the report does already.
        std::string_view reason = why.text;
        // With path "a.wav", a text "a.wav is empty" becomes "is empty".
        if (reason.substr(0, path.size() + 1) == path + " ") reason.remove_prefix(path.size() + 1);
        reportOnce(path, why.missing ? "not found" : std::string(reason).c_str());
        return kMediaFileNotFound;
    }
    std::unique_ptr<MediaDevice> device;
    if (sequencer) {
        auto smf = unwrapMidi(bytes->data(), bytes->size());
        if (!smf) {
            reportOnce(path, "not a MIDI file (format 0 or 1, or RIFF RMID)");
            return kMediaInvalidFile;
        }
        device = backend_ ? backend_->openSequencer(std::move(*smf)) : std::make_unique<QuietSequencer>();
    } else {
        // With no decoder every wave that could be read ends as an invalid file.
        auto clip = decodeWave_ ? decodeWave_(bytes->data(), bytes->size()) : std::nullopt;
        if (!clip) {
            reportOnce(path, "not a wave file that can be played");
            return kMediaInvalidFile;
        }
        if (backend_) {
            device = backend_->openWave(std::move(*clip));
        } else {
            device = std::make_unique<QuietWave>(clip->frames());
        }
    }
    if (!device) return kMediaInvalidFile;
    devices_.emplace(cmd.alias, std::move(device));
    return kMediaOk;
}

int32_t MediaControl::SendString(std::string_view commandUtf8) {
    // At 4096 entries the oldest 2048 go at once, so the costly shift to the front is rare.
    if (log_.size() >= kLogLimit) log_.erase(log_.begin(), log_.begin() + static_cast<long>(kLogLimit / 2));
    log_.emplace_back(commandUtf8);

    auto cmd = parseMediaCommand(commandUtf8);
    if (!cmd) return kMediaUnrecognised;
    switch (cmd->verb) {
        case MediaCommand::Verb::Open:
            return this->open(*cmd);
        case MediaCommand::Verb::Play: {
            auto it = devices_.find(cmd->alias);
            if (it == devices_.end()) return kMediaUnknownAlias;
            return it->second->play(cmd->fromMs, cmd->toMs);
        }
        case MediaCommand::Verb::Close: {
            auto it = devices_.find(cmd->alias);
            if (it == devices_.end()) return kMediaUnknownAlias;
            // Destroying the device is what ends its sound.
            devices_.erase(it);
            return kMediaOk;
        }
        case MediaCommand::Verb::CloseAll:
            devices_.clear();
            return kMediaOk;
    }
    return kMediaUnrecognised;
}

}  // namespace platform
