#pragma once
// The text hook: every text the game shows, passed on whole as it appears (standard output, a file or the
// clipboard), for dictionary tools and learners. One JSON object a line, or the bare text.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "extras/story_observer.h"

namespace extras {

enum class TextHookFormat { Json, Plain };
// Which text the bare forms carry (the plain format, the clipboard, a websocket message's "sentence") while
// a translation is shown: the translation as shown, or the original beside it.
enum class TextHookText { Shown, Original };

// The line written for a shown text, with its newline. Plain gives the text, or a line kChoicesMark and
// each choice on a line.
std::string textHookLine(const ShownText& shown, TextHookFormat format);
// The bare text: the text, or the choices one a line (no newline at the end), without control characters
// other than the line break.
std::string textHookPlain(const ShownText& shown);
// The line before a set of choices in the plain format, so that a reader tells them from a text.
inline constexpr const char* kChoicesMark = "[choices]";
// shown with the original in place of the translation when text is Original and there is one.
ShownText carriedText(const ShownText& shown, TextHookText text);

class TextHook final : public StoryObserver {
public:
    // target is "stdout", "clipboard" or a file (appended to, created if missing; a FIFO is written to
    // while it has a reader). clipboard puts the bare text there; may be empty for the other targets. text
    // is what the plain format and the clipboard carry.
    TextHook(std::string target, TextHookFormat format, std::function<void(const std::string&)> clipboard = {},
             TextHookText text = TextHookText::Shown);
    ~TextHook() override;
    TextHook(const TextHook&) = delete;
    TextHook& operator=(const TextHook&) = delete;

    void show(const ShownText& shown);
    void shown(const ShownText& text) override { show(text); }
    void revisited(const ShownText& text) override { show(text); }
    // Lines dropped so far because the reader was not ready.
    int dropped() const { return dropped_; }

private:
    bool openTarget();
    void write(const std::string& line);

    std::string target_;
    TextHookFormat format_;
    TextHookText text_;
    std::function<void(const std::string&)> clipboard_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool openFailedSaid_ = false;
    bool dropSaid_ = false;
    int dropped_ = 0;
};

}  // namespace extras
