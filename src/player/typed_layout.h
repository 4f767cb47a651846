#pragma once
// Where the typewriter puts each character of a translation laid out by spaces: the text is laid out whole
// once, as the instant text's label lays it out, and typing reveals that layout, so a word that will not fit
// starts on the next line with its first letter and nothing moves as the rest comes.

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

private:
    std::u16string text_;
    int width_ = 0;
    std::shared_ptr<platform::Font> font_;
    std::vector<platform::TextPlace> places_;
};

}  // namespace morvane
