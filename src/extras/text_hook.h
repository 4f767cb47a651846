#pragma once
// The text hook: every text the game shows, passed on whole as it appears (standard output, a file or the
// clipboard), for dictionary tools and learners. One JSON object a line, or the bare text.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class TextHookFormat { Json, Plain };

// One shown text. kind is "text", "choices", "notice" or "credits"; record and label name the scene record
// it belongs to (none for the notice and the staff roll).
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

// The line written for a shown text, with its newline. Plain gives the text, or each choice on a line.
std::string textHookLine(const ShownText& shown, TextHookFormat format);
// The bare text: the text, or the choices one a line (no newline at the end).
std::string textHookPlain(const ShownText& shown);

class TextHook {
public:
    // target is "stdout", "clipboard" or a file (appended to, created if missing; a FIFO is written to
    // while it has a reader). clipboard puts the bare text there; may be empty for the other targets.
    TextHook(std::string target, TextHookFormat format, std::function<void(const std::string&)> clipboard = {});
    ~TextHook();
    TextHook(const TextHook&) = delete;
    TextHook& operator=(const TextHook&) = delete;

    void show(const ShownText& shown);
    // Lines dropped so far because the reader was not ready.
    int dropped() const { return dropped_; }

private:
    bool openTarget();
    void write(const std::string& line);

    std::string target_;
    TextHookFormat format_;
    std::function<void(const std::string&)> clipboard_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool openFailedSaid_ = false;
    bool dropSaid_ = false;
    int dropped_ = 0;
};

}  // namespace platform
