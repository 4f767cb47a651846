#pragma once
// The backlog: the history of this run, every text the story showed and the choices taken between them,
// read again over the window on the mouse wheel, Page Up or L. While it is open the game stands still (its
// timers held, no input reaches it) and it goes on as it was when the backlog closes. It takes only keys and
// the wheel that the game leaves unused, and only while it has something to show.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extras/story_observer.h"
#include "platform/surface/surface.h"
#include "platform/window/event_loop.h"
#include "platform/window/overlay.h"

namespace platform {
class Host;
class Font;
}  // namespace platform

namespace extras {

struct BacklogEntry {
    bool choice = false;  // the choice taken, not a text shown
    std::optional<int> record;
    std::string label;
    std::u16string text;      // as shown (the translation's, with one in use)
    std::u16string original;  // with a translation in use: the original; else empty
};

struct BacklogOptions {
    // Where it is drawn over the client area: the scene view and the text window together.
    platform::Rect area{13, 13, 608, 419};
    // With a translation, each entry's original under it.
    bool showOriginal = true;
    static constexpr size_t kDefaultLimit = 1000;
    size_t limit = kDefaultLimit;  // entries kept, the oldest going first
};

class Backlog final : public StoryObserver, public platform::Overlay {
public:
    // revisit gets the lit entry again on Enter (kind "history"), for the text hook; the host shows the
    // backlog and gives it the main window's input first while it lives.
    Backlog(platform::Host& host, BacklogOptions options, std::function<void(const ShownText&)> revisit = {});
    ~Backlog() override;
    Backlog(const Backlog&) = delete;
    Backlog& operator=(const Backlog&) = delete;

    void shown(const ShownText& text) override;
    void chosen(int record, int n, const std::string& caption) override;

    // The window's input, before the game: true when the backlog took it.
    bool input(const platform::InputEvent& e, bool nested);

    // Opens it at the newest entry; false (and nothing happens) while it has none.
    bool openAtNewest();
    void shut();
    bool isOpen() const { return open_; }
    const std::deque<BacklogEntry>& entries() const { return entries_; }
    // The lit entry (meaningful while open) and the entry at the bottom of the page.
    size_t lit() const { return lit_; }
    size_t bottom() const { return bottom_; }
    // The entries drawn whole on the page, from the top one to bottom().
    size_t topWhole() const { return topWhole(bottom_); }

    // Up and Down, Page Up and Page Down, one notch of the wheel down (which closes it past the newest).
    void lightOlder();
    void lightNewer();
    void pageOlder();
    void pageNewer();
    void wheelNewer();

    // Ctrl+C: the lit entry while open, else the text now shown, as plain text.
    std::string copyText() const;

    const platform::Surface* overlayPicture(int& x, int& y) const override;
    uint64_t overlayVersion() const override { return version_; }

private:
    // An entry laid out at the area's width: its lines, each with its face and colour.
    struct Line {
        std::u16string text;
        bool original;
    };
    struct Laid {
        std::vector<Line> lines;
        int height = 0;
    };
    const Laid& laid(size_t n) const;
    int innerHeight() const;
    size_t topWhole(size_t bottom) const;
    void touch() { ++version_; }
    void render() const;
    std::optional<size_t> entryAt(int x, int y) const;
    void add(BacklogEntry entry);

    platform::Host& host_;
    BacklogOptions options_;
    std::function<void(const ShownText&)> revisit_;
    std::deque<BacklogEntry> entries_;
    mutable std::deque<std::optional<Laid>> laid_;  // beside entries_, laid out when first drawn
    ShownText current_;                            // the text now shown (text, choices or a staff-roll page)
    bool hasCurrent_ = false;
    ShownText lastChoices_;
    bool open_ = false;
    size_t lit_ = 0, bottom_ = 0;
    uint64_t version_ = 1;
    mutable uint64_t drawn_ = 0;
    mutable platform::Surface picture_;
    struct Placed {
        size_t entry;
        int top, bottom;  // in the area's pixels
    };
    mutable std::vector<Placed> placed_;
    mutable std::shared_ptr<platform::Font> font_, originalFont_;
};

}  // namespace extras
