/*
 * Builds MIDI and wave files in memory and gives each test a folder to write them to. Track
 * gathers the events of one track, smf wraps finished tracks in a header and length-prefixed
 * chunks, and rmid can wrap that result again in RIFF. A track needs its end() call before it goes
 * to smf, which adds no end marker itself. MIDI fields are big-endian and RIFF fields
 * little-endian, so the two pairs of integer writers are not interchangeable.
 */
#pragma once
// Sound files written by the sound tests: tiny MIDI sequences and wave files, and a scratch folder.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace soundtest {

using Bytes = std::vector<uint8_t>;

inline void be32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void be16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
inline void le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void le16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Reads exactly four characters, so a shorter tag needs padding, as in "fmt ".
inline void text(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// Events of one track, with delta times in ticks.
struct Track {
    Bytes bytes;
    // Collects seven-bit groups lowest first and emits them in reverse; all but the last byte
    // written carry 0x80. 300 ticks become 0x82 0x2C. Five bytes are enough for any 32-bit value.
    void delta(uint32_t ticks) {
        uint8_t buf[5];
        int n = 0;
        buf[n++] = ticks & 0x7F;
        while (ticks >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (ticks & 0x7F));
        while (n > 0) bytes.push_back(buf[--n]);
    }
    // Ticks count from the previous event, not from the start of the track.
    void event(uint32_t ticks, std::initializer_list<uint8_t> data) {
        delta(ticks);
        bytes.insert(bytes.end(), data);
    }
    void end(uint32_t ticks) { event(ticks, {0xFF, 0x2F, 0x00}); }
};

// At the default tempo (120 beats a minute) a division of 500 makes one tick a millisecond.
inline constexpr uint16_t kMsDivision = 500;

inline Bytes smf(uint16_t format, const std::vector<Track>& tracks, uint16_t division = kMsDivision) {
    Bytes b;
    text(b, "MThd");
    be32(b, 6);
    be16(b, format);
    be16(b, static_cast<uint16_t>(tracks.size()));
    be16(b, division);
    for (const Track& t : tracks) {
        text(b, "MTrk");
        be32(b, static_cast<uint32_t>(t.bytes.size()));
        b.insert(b.end(), t.bytes.begin(), t.bytes.end());
    }
    return b;
}

// One piano note of noteMs, then silence until the end of the track at endMs.
inline Bytes shortTune(uint32_t noteMs = 250, uint32_t endMs = 300) {
    Track t;
    t.event(0, {0xC0, 0x00});
    t.event(0, {0x90, 60, 110});
    t.event(noteMs, {0x80, 60, 0});
    // The delta is unsigned, so endMs must not be less than noteMs.
    t.end(endMs - noteMs);
    return smf(0, {t});
}

inline Bytes rmid(const Bytes& smfBytes) {
    Bytes b;
    text(b, "RIFF");
    // Counts what follows this field: the form tag, the data chunk's header, the payload and its
    // pad byte. Five payload bytes give 4 + 8 + 5 + 1 = 18, while the data chunk's own size stays
    // 5.
    le32(b, static_cast<uint32_t>(4 + 8 + smfBytes.size() + (smfBytes.size() & 1)));
    text(b, "RMID");
    text(b, "data");
    le32(b, static_cast<uint32_t>(smfBytes.size()));
    b.insert(b.end(), smfBytes.begin(), smfBytes.end());
    if (smfBytes.size() & 1) b.push_back(0);
    return b;
}

// A PCM wave holding a constant level (every sample non-zero), bits 8 or 16.
inline Bytes wave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t ms, double level = 0.5) {
    // Widened to 64 bits because rate times ms can pass 32 bits; a partial frame is dropped.
    const uint32_t frames = static_cast<uint32_t>(uint64_t{rate} * ms / 1000);
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    Bytes data;
    for (uint32_t i = 0; i < frames * channels; ++i) {
        // Eight-bit samples are unsigned around 128, 16-bit ones signed around 0: level 0.5 gives
        // 191 or 16383.
        if (bits == 8)
            data.push_back(static_cast<uint8_t>(128 + level * 127));
        else
            le16(data, static_cast<uint16_t>(static_cast<int16_t>(level * 32767)));
    }
    Bytes b;
    text(b, "RIFF");
    // 36 is 4 for the form tag, 24 for the fmt chunk and 8 for the data header.
    le32(b, static_cast<uint32_t>(36 + data.size()));
    text(b, "WAVE");
    text(b, "fmt ");
    le32(b, 16);
    le16(b, 1);
    le16(b, channels);
    le32(b, rate);
    le32(b, rate * blockAlign);
    le16(b, blockAlign);
    le16(b, bits);
    text(b, "data");
    le32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name = "snd") {
        // The process id separates test programs running at once, the counter the folders within
        // one.
        path_ = std::filesystem::temp_directory_path() /
                ("morvane-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path() const { return path_.string(); }
    std::string write(const std::string& name, const Bytes& bytes) const {
        auto p = path_ / name;
        // Lets name include subfolders.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

inline constexpr const char* kTestSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

}  // namespace soundtest
