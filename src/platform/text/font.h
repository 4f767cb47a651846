#pragma once
// Fonts: the original's face names mapped to installed faces, rendered glyphs cached.

#include <memory>
#include <string>
#include <string_view>

#include "platform/surface/surface.h"

namespace platform {

struct FontSpec {
    std::u16string name = u"ＭＳ ゴシック";
    double points = 9.0;
    bool bold = false;
    bool italic = false;
    int charset = 128;
    bool operator==(const FontSpec&) const = default;
};

class Font {
public:
    // Shared per spec; at 96 dots per inch, so 18 pt is a 24-pixel em.
    static std::shared_ptr<Font> get(const FontSpec& spec);
    virtual ~Font() = default;

    virtual int pixelSize() const = 0;
    virtual int lineHeight() const = 0;  // the print line height (ascent + descent)
    virtual int ascent() const = 0;
    virtual int advance(char32_t c) = 0;
    virtual int textWidth(std::u16string_view text) = 0;
    // Draws text with its top-left at (x, y), transparent background, alpha-blended, clipped.
    // Returns the x after the last glyph.
    virtual int draw(Surface& dst, int x, int y, std::u16string_view text, Pixel color) = 0;
};

// Starts reading the font configuration in the background, so that the first text drawn does not wait.
void warmUpFonts();

// The installed face file a name maps to (for diagnostics and tests).
std::string fontFileFor(const std::u16string& faceName);

}  // namespace platform
