#pragma once
// Short notes over the main window ("Screenshot saved: ...", the text mode): drawn by the host over what it
// shows, never into the game's surfaces and never into a screenshot; each goes by itself after a while.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/surface/surface.h"
#include "platform/text/font.h"

namespace platform {

class Notes {
public:
    static constexpr uint64_t kShownMs = 2500;

    // Shows text from now on for lifeMs, in place of any note shown before.
    void show(std::u16string text, uint64_t now, uint64_t lifeMs = kShownMs);
    // The note to show at time now; empty when none is.
    std::u16string_view current(uint64_t now) const;
    // When the note shown goes (UINT64_MAX when none is up): the host draws again then.
    uint64_t goesAt(uint64_t now) const;
    // Counts every note shown, so a host sees that one note took another's place.
    uint64_t count() const { return count_; }

private:
    std::u16string text_;
    uint64_t until_ = 0;
    uint64_t count_ = 0;
};

// A mark that stays over the window while a mode of play is on ("SKIP", "AUTO"), drawn by the host as a note
// is, with its bottom right corner at right, bottom (client pixels); no text, no mark. version counts changes.
struct Mark {
    std::u16string text;
    int right = 0, bottom = 0;
    uint64_t version = 0;
};

// A note as the host draws it, in the game's style: black text in the text window's face on its white,
// a black line round it and the grey shadow of the titles, lines broken to fit maxWidth pixels.
Surface drawNote(FontSource& fonts, std::u16string_view text, int maxWidth);
// Puts a note's picture on dst with its top left at x, y, the corners its shadow leaves bare untouched.
void putNote(Surface& dst, const Surface& note, int x, int y);
// The note's room from the client area's top right corner, where no menu drops down over it.
constexpr int kNoteMargin = 6;
inline constexpr Pixel kNoteTransparent = rgb(255, 0, 255);

}  // namespace platform
