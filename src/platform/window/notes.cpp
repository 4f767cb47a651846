#include "platform/window/notes.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/text/font.h"

namespace platform {

void Notes::show(std::u16string text, uint64_t now, uint64_t lifeMs) {
    text_ = std::move(text);
    until_ = now + lifeMs;
    ++count_;
}

std::u16string_view Notes::current(uint64_t now) const {
    if (text_.empty() || now >= until_) return {};
    return text_;
}

uint64_t Notes::goesAt(uint64_t now) const {
    return current(now).empty() ? std::numeric_limits<uint64_t>::max() : until_;
}

namespace {

constexpr Pixel kInk = rgb(0, 0, 0);
constexpr Pixel kPaper = rgb(255, 255, 255);
constexpr Pixel kShadow = rgb(128, 128, 128);
constexpr int kPad = 5;     // between the line and the text
constexpr int kShade = 2;   // the shadow's offset, as the titles' grey lies under the blue

// Lines that fit width: broken at the last space that fits, else at any character (a path has no spaces).
std::vector<std::u16string> fitLines(Font& font, std::u16string_view text, int width) {
    std::vector<std::u16string> lines;
    while (!text.empty()) {
        size_t end = text.size();
        if (font.textWidth(text) > width) {
            end = 1;
            while (end < text.size() && font.textWidth(text.substr(0, end + 1)) <= width) ++end;
            const size_t space = text.substr(0, end + 1).rfind(u' ');
            if (end < text.size() && space != std::u16string_view::npos && space > 0) end = space;
        }
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
        while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    }
    return lines;
}

}  // namespace

Surface drawNote(FontSource& fonts, std::u16string_view text, int maxWidth) {
    const auto font = fonts.get(FontSpec{u"ＭＳ ゴシック", 10.5, false, false, 128}, "");
    const int textWidth = std::max(1, maxWidth - 2 * (kPad + 1) - kShade);
    const std::vector<std::u16string> lines = fitLines(*font, text, textWidth);
    int widest = 0;
    for (const std::u16string& line : lines) widest = std::max(widest, font->textWidth(line));
    const int boxW = widest + 2 * (kPad + 1), boxH = int(lines.size()) * font->lineHeight() + 2 * (kPad + 1);
    Surface note(boxW + kShade, boxH + kShade, kShadow);
    // The corners the shadow leaves bare show as transparent: the host skips the magenta key.
    note.fillRect(boxW, 0, kShade, kShade, kNoteTransparent);
    note.fillRect(0, boxH, kShade, kShade, kNoteTransparent);
    note.fillRect(0, 0, boxW, boxH, kInk);
    note.fillRect(1, 1, boxW - 2, boxH - 2, kPaper);
    int y = kPad + 1;
    for (const std::u16string& line : lines) {
        font->draw(note, kPad + 1, y, line, kInk);
        y += font->lineHeight();
    }
    return note;
}

}  // namespace platform

namespace platform {

void putNote(Surface& dst, const Surface& note, int x, int y) {
    for (int ny = 0; ny < note.height(); ++ny) {
        if (y + ny < 0 || y + ny >= dst.height()) continue;
        for (int nx = 0; nx < note.width(); ++nx) {
            const Pixel p = note.at(nx, ny);
            if (p != kNoteTransparent && x + nx >= 0 && x + nx < dst.width()) dst.set(x + nx, y + ny, p);
        }
    }
}

}  // namespace platform
