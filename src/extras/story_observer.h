#pragma once
// The one way the extras (text hook, and whatever else follows the story: a backlog, a read state, speech)
// see the game: it reports what it shows, what the player chooses and where the story is, and each observer
// takes what it needs. A new extra is one more observer; the game's code does not change for it.

#include <optional>
#include <string>
#include <vector>

namespace extras {

// One shown text. kind is "text", "choices", "notice", "credits" or "about" (the about box); record and label name the scene record
// it belongs to (none for the notice, the staff roll and the about box).
struct ShownText {
    std::string kind;
    std::optional<int> record;
    std::string label;
    std::string text;                  // UTF-8; empty for choices
    std::vector<std::string> choices;  // the captions offered, for kind "choices"
    // With a translation in use: the original beside what is shown (the text, or the captions).
    bool hasOriginal = false;
    std::string original{};
    std::vector<std::string> originalChoices{};
};

class StoryObserver {
public:
    virtual ~StoryObserver() = default;
    // Every text the game shows, once, whole, as it appears.
    virtual void shown(const ShownText& text) { (void)text; }
    // The player took choice n (1 to 3) of the record offering it; caption as shown, UTF-8.
    virtual void chosen(int record, int n, const std::string& caption) {
        (void)record, (void)n, (void)caption;
    }
    // The scene step plays record (after its flag command and jump); label names its passage, UTF-8.
    virtual void at(int record, const std::string& label) { (void)record, (void)label; }
    // A text shown before that the player asked for again (the backlog's lit line, kind "history"): for
    // those that pass texts on to a reader, not a new step of the story.
    virtual void revisited(const ShownText& text) { (void)text; }
    // The program is about to end (the exit command, the close box, a signal, the display gone, another game
    // chosen), as the flags are saved: an observer writes down what it keeps.
    virtual void closing() {}
};

}  // namespace extras
