#include "extras/text_hook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/text/json.h"

namespace extras {

using platform::diagnostic;
using platform::jsonString;

namespace {

// Mended: a script's control characters reached the terminal of `tail -f` raw (an ESC sequence could
// rewrite it). The bare text keeps the line breaks and drops the other C0 controls, DEL and the C1 ones
// (U+0080 to U+009F, two bytes in UTF-8).
std::string withoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = uint8_t(text[i]);
        if (c == 0xc2 && i + 1 < text.size() && uint8_t(text[i + 1]) >= 0x80 && uint8_t(text[i + 1]) <= 0x9f) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != '\n') || c == 0x7f) continue;
        out += char(c);
    }
    return out;
}

}  // namespace

std::string textHookPlain(const ShownText& shown) {
    if (shown.kind != "choices") return withoutControls(shown.text);
    std::string out;
    for (const std::string& choice : shown.choices) {
        if (!out.empty()) out += '\n';
        out += withoutControls(choice);
    }
    return out;
}

ShownText carriedText(const ShownText& shown, TextHookText text) {
    if (text == TextHookText::Shown || !shown.hasOriginal) return shown;
    ShownText original = shown;
    original.text = shown.original;
    original.choices = shown.originalChoices;
    return original;
}

std::string textHookLine(const ShownText& shown, TextHookFormat format) {
    if (format == TextHookFormat::Plain)
        return (shown.kind == "choices" ? std::string(kChoicesMark) + "\n" : std::string()) + textHookPlain(shown) + "\n";
    std::string out = "{\"kind\": " + jsonString(shown.kind) + ", \"record\": ";
    out += shown.record ? std::to_string(*shown.record) : "null";
    out += ", \"label\": " + (shown.record ? jsonString(shown.label) : std::string("null"));
    if (shown.kind == "choices") {
        out += ", \"choices\": [";
        for (size_t n = 0; n < shown.choices.size(); ++n) out += (n ? ", " : "") + jsonString(shown.choices[n]);
        out += "]";
        if (shown.hasOriginal) {
            out += ", \"original\": [";
            for (size_t n = 0; n < shown.originalChoices.size(); ++n)
                out += (n ? ", " : "") + jsonString(shown.originalChoices[n]);
            out += "]";
        }
    } else {
        out += ", \"text\": " + jsonString(shown.text);
        if (shown.hasOriginal) out += ", \"original\": " + jsonString(shown.original);
    }
    return out + "}\n";
}

TextHook::TextHook(std::string target, TextHookFormat format, std::function<void(const std::string&)> clipboard,
                   TextHookText text)
    : target_(std::move(target)), format_(format), text_(text), clipboard_(std::move(clipboard)) {
    if (target_ == "clipboard") return;
    // A reader that goes away must give a failed write, not end the game.
    std::signal(SIGPIPE, SIG_IGN);
    openTarget();
}

TextHook::~TextHook() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
    if (dropped_ > 0) diagnostic("text hook: " + std::to_string(dropped_) + " lines were dropped in all");
}

bool TextHook::openTarget() {
    if (fd_ >= 0) return true;
    if (target_ == "stdout") {
        // Standard output shares its open file with the terminal and stderr; only a pipe gets an open file
        // of its own (through /proc), so that writes to it can be non-blocking without touching the others.
        struct stat st {};
        if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode)) {
            fd_ = platform::openForAppendingNonBlocking("/proc/self/fd/1");
            ownsFd_ = fd_ >= 0;
        }
        if (fd_ < 0) fd_ = STDOUT_FILENO;
        return true;
    }
    // Non-blocking from the open on: a FIFO without a reader fails at once (ENXIO) instead of waiting for
    // one, and is tried again at the next line.
    fd_ = platform::openForAppendingNonBlocking(target_);
    if (fd_ < 0) {
        if (!openFailedSaid_)
            diagnostic("text hook: cannot open " + target_ + ": " + std::strerror(errno) +
                       (errno == ENXIO ? " (a FIFO without a reader); lines are dropped until one comes"
                                       : "; lines are dropped"));
        openFailedSaid_ = true;
        return false;
    }
    ownsFd_ = true;
    return true;
}

void TextHook::write(const std::string& line) {
    auto drop = [this](const std::string& why) {
        ++dropped_;
        if (!dropSaid_) diagnostic("text hook: " + why + "; lines that would wait are dropped");
        dropSaid_ = true;
    };
    if (!openTarget()) {
        ++dropped_;
        return;
    }
    const int error = platform::writeLineWithoutWaiting(fd_, line);
    if (error == 0) return;
    if (error == EAGAIN) return drop(target_ + " is not read fast enough");
    if (ownsFd_) ::close(fd_);
    fd_ = -1;
    ownsFd_ = false;
    // A FIFO whose reader went away (EPIPE) is opened again at the next line.
    drop(target_ + ": " + std::strerror(error));
}

void TextHook::show(const ShownText& shown) {
    // The about box is the program's, not the story's: the hook carries what the game shows of its story.
    if (shown.kind == "about") return;
    if (target_ == "clipboard") {
        if (clipboard_) clipboard_(textHookPlain(carriedText(shown, text_)));
        return;
    }
    // What the program itself printed to standard output comes first.
    if (target_ == "stdout") {
        std::cout.flush();
        std::fflush(stdout);
    }
    // JSON carries both texts as they are; the bare text only the one asked for.
    write(format_ == TextHookFormat::Plain ? textHookLine(carriedText(shown, text_), format_)
                                           : textHookLine(shown, format_));
}

}  // namespace extras
