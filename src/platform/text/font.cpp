/*
 * Measures text by rule, with no font data: UTF-16 is read as code points, each as wide as the
 * pixel size or half of it, and one shared source keeps a font per spec.
 */
#include "platform/text/font.h"

#include <cmath>
#include <vector>

namespace platform {

// 96 pixels and 72 points to the inch: 10 points make 13.33, rounded to 13.
int pixelSizeFor(double points) { return int(std::lround(points * 96.0 / 72.0)); }

// Needs i < text.size(), and moves i past what it read, so textWidth's loop has no increment.
char32_t nextCodePoint(std::u16string_view text, size_t& i) {
    char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            return 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
        // The unit after an unpaired high surrogate stays unread and is decoded by the next call.
        return 0xFFFD;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return 0xFFFD;
    return c;
}

BlankFont::BlankFont(const FontSpec& spec) : px_(pixelSizeFor(spec.points)) {}

// Halves round down: at 13 pixels, 6 or 13.
int BlankFont::advance(char32_t c) { return c < 0x2000 || (c >= 0xFF61 && c <= 0xFF9F) ? px_ / 2 : px_; }

int BlankFont::textWidth(std::u16string_view text) {
    int width = 0;
    for (size_t i = 0; i < text.size();) width += advance(nextCodePoint(text, i));
    return width;
}

namespace {

class BlankFonts final : public FontSource {
public:
    std::shared_ptr<Font> get(const FontSpec& spec, std::string_view) override {
        for (const auto& font : fonts_)
            if (font.first == spec) return font.second;
        fonts_.emplace_back(spec, std::make_shared<BlankFont>(spec));
        return fonts_.back().second;
    }
    std::string fileFor(const std::u16string&, std::string_view) override { return {}; }

private:
    std::vector<std::pair<FontSpec, std::shared_ptr<Font>>> fonts_;
};

}  // namespace

FontSource& blankFonts() {
    static BlankFonts fonts;
    return fonts;
}

}  // namespace platform
