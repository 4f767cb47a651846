#pragma once
// The seed generator's common parts: byte writers and the folder each target's seeds go into.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace seeds {

using Bytes = std::vector<uint8_t>;

inline void le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
inline void be16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void be32(Bytes& b, uint32_t v) {
    be16(b, v >> 16);
    be16(b, v & 0xFFFF);
}
inline void text(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A RIFF chunk, padded to an even size as RIFF readers expect.
inline void riffChunk(Bytes& out, std::string_view id, const Bytes& body) {
    text(out, id);
    le32(out, uint32_t(body.size()));
    append(out, body);
    if (body.size() & 1) out.push_back(0);
}

// The seeds of one fuzz target: a folder of small files. A generator that writes something the target's
// own decoder refuses has gone wrong, so every seed can be checked before it is kept.
class Folder {
public:
    Folder(const std::filesystem::path& root, const std::string& target);
    void add(const std::string& name, const Bytes& bytes);
    void add(const std::string& name, std::string_view bytes) { add(name, Bytes(bytes.begin(), bytes.end())); }
    const std::filesystem::path& path() const { return path_; }
    int count() const { return count_; }

private:
    std::filesystem::path path_;
    int count_ = 0;
};

// Any failure is a fault of the generator: it says so and the build stops.
[[noreturn]] void fail(const std::string& what);

void writePictureSeeds(Folder& out);       // fuzz_picture
void writeMediaFileSeeds(Folder& out);     // fuzz_media_files
void writeSoundfontSeeds(Folder& out);     // fuzz_soundfont
void writeMediaCommandSeeds(Folder& out);  // fuzz_media_commands
void writeScenarioFileSeeds(Folder& out);  // fuzz_scenario_file
void writeScriptSeeds(Folder& out);        // fuzz_script
void writeFlagFileSeeds(Folder& out);      // fuzz_flag_file
void writeFlagCommandSeeds(Folder& out);   // fuzz_flag_command
void writeTranslationMoSeeds(Folder& out); // fuzz_translation_mo
void writeTranslationPoSeeds(Folder& out); // fuzz_translation_po
void writeSettingsFileSeeds(Folder& out);  // fuzz_settings_file

// Shared with the soundfont seeds, which scan MIDI files too.
Bytes smf(uint16_t format, const std::vector<Bytes>& tracks, uint16_t division = 480);
Bytes rmid(const Bytes& smfBytes);
// A track of the demo kind: a name, a tempo, a bank select and program change, a few notes.
Bytes tuneTrack(int channel, int bank, int program, bool runningStatus);

}  // namespace seeds
