#pragma once
// The media-control command interface: command texts in, a result code out, an alias table of open
// devices in between. The devices themselves come from a MediaBackend (the mixer); without one the
// table still works and every device is silent.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/media_command.h"
#include "platform/audio/wave_data.h"
#include "platform/diagnostics.h"

namespace platform {

// Result codes of SendString (0 is success). Nothing in the game reads them; tests and the log do.
enum MediaResult : int32_t {
    kMediaOk = 0,
    kMediaUnrecognised = 1,   // not one of the six command forms
    kMediaUnknownAlias = 2,   // play or close of an alias that is not open
    kMediaAliasInUse = 3,     // open of an alias that is already open
    kMediaFileNotFound = 4,
    kMediaInvalidFile = 5,    // no MIDI file or no wave file the device can play
    kMediaOutOfRange = 6,     // a play whose start lies past the end, or whose end lies before its start
    kMediaUnsupported = 7,    // play from/to on the sequencer
};

class MediaDevice {
public:
    virtual ~MediaDevice() = default;  // stops and releases the device
    // "play": from the current position to the end; "play from p to q": p and q in milliseconds.
    virtual int32_t play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) = 0;
};

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    virtual std::unique_ptr<MediaDevice> openSequencer(std::vector<uint8_t> smf) = 0;
    virtual std::unique_ptr<MediaDevice> openWave(WaveClip clip) = 0;
};

// Where a wave play starts and stops, in frames, given the clip length and the current position.
struct FrameRange {
    size_t begin = 0;
    size_t end = 0;
};
// nullopt (out of range) when the start lies past the end of the clip or the end before the start;
// an end past the clip is cut to the clip.
std::optional<FrameRange> wavePlayRange(size_t clipFrames, size_t currentFrame, std::optional<uint32_t> fromMs,
                                        std::optional<uint32_t> toMs);

class MediaControl {
public:
    // decodeWave reads the wave files opened; nullptr: none opens.
    explicit MediaControl(MediaBackend* backend = nullptr, WaveDecoder decodeWave = nullptr);
    ~MediaControl();
    MediaControl(const MediaControl&) = delete;
    MediaControl& operator=(const MediaControl&) = delete;

    // Carries out one command and returns at once: 0 on success, a MediaResult otherwise.
    int32_t SendString(std::string_view commandUtf8);

    // The command texts sent since the previous call, oldest first (at most kLogLimit are kept).
    std::vector<std::string> takeCommandLog();
    static constexpr size_t kLogLimit = 4096;

    bool isOpen(std::string_view alias) const;
    size_t openCount() const { return devices_.size(); }

private:
    struct AliasLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    int32_t open(const MediaCommand& cmd);
    void reportOnce(const std::string& path, const char* what);

    MediaBackend* backend_;
    WaveDecoder decodeWave_;
    std::map<std::string, std::unique_ptr<MediaDevice>, AliasLess> devices_;
    std::vector<std::string> log_;
    OncePerKey reported_;
};

}  // namespace platform
