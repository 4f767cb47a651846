#pragma once
// Where the typewriter puts each character of a translation laid out by spaces: the text is laid out whole
// once, as the instant text's label lays it out, and typing reveals that layout, so a word that will not fit
// starts on the next line with its first letter and nothing moves as the rest comes. A text longer than the
// window shows is cut at a whole line, its last line ending at a word before the "▼" marker.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/font.h"
#include "platform/text/text_layout.h"

namespace morvane {

class frmTextLoad;

class TypedLayout {
public:
    // The places of text's characters in the text window; laid out again for a fresh text or when the
    // window's width or font has changed.
    const std::vector<platform::TextPlace>& of(frmTextLoad& form, const std::u16string& text, bool fresh);
    // Of the text last laid out: how many lines it fills, and how many of its characters the window shows.
    int lines() const { return lines_; }
    size_t shownLength() const { return shown_; }

private:
    void cutAtWholeLine(frmTextLoad& form, const std::u16string& text,
                        const std::function<int(std::u16string_view)>& measure);

    std::u16string text_;
    int width_ = 0;
    std::shared_ptr<platform::Font> font_;
    std::vector<platform::TextPlace> places_;
    int lines_ = 0;
    size_t shown_ = 0;
};

// The part of a record's text the text window shows: a translation laid out by spaces cut as TypedLayout cuts
// it, any other text whole.
std::u16string_view windowText(frmTextLoad& form, const std::u16string& text);

}  // namespace morvane
