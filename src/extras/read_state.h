#pragma once
// Which texts this player has seen: an observer of the shown texts, kept per game in the user's data folder
// and written at exit as the flags are. A text counts by a hash of its original words, so a scenario that
// changes keeps what was read of every record whose text is unchanged. Losing the file loses nothing of
// the game: skip then stops at every text until it has been seen again.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "extras/story_observer.h"

namespace extras {

class ReadState final : public StoryObserver {
public:
    // The read state kept at path ("" for this run only), read now. A folder of the same data home whose state
    // names the same game folder stands in while path is missing (the compiled scenario changed, and with it
    // the game's id). gameFolder is written into the file for that.
    ReadState(std::string path, std::string gameFolder);

    // The original text (UTF-8) has been shown to this player before.
    bool isRead(std::string_view original) const;
    size_t count() const { return read_.size(); }

    void shown(const ShownText& text) override;
    void closing() override;

    // Written whole beside itself and renamed over the old file: a kill at any moment leaves the old or the new.
    bool save(std::string* error);

    // The file's bytes for a set of texts, and back (lines it does not understand are left out).
    static std::string encode(const std::unordered_set<uint64_t>& read, std::string_view gameFolder);
    static std::unordered_set<uint64_t> decode(std::string_view bytes, std::string* gameFolder = nullptr);
    static uint64_t textKey(std::string_view original);

private:
    std::string path_, gameFolder_;
    std::unordered_set<uint64_t> read_;
    bool changed_ = false;
};

// $XDG_DATA_HOME/morvane/<game id>/read.state beside the flags' fallback file (flagFallback names that file).
std::string readStatePathBeside(const std::string& flagFallback);

}  // namespace extras
