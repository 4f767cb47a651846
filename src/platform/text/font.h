#pragma once
// Fonts: the original's face names mapped to installed faces, rendered glyphs cached. The faces come from a
// FontSource that the program's composition root hands to the host (the installed fonts, through an adapter).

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

class FontSource {
public:
    virtual ~FontSource() = default;
    // Shared per spec and text language (text_language.h: a translation's language chooses the face too); at
    // 96 dots per inch, so 18 pt is a 24-pixel em.
    virtual std::shared_ptr<Font> get(const FontSpec& spec, std::string_view language) = 0;
    // The face file a name maps to for that language (for diagnostics and tests); empty when there is none.
    virtual std::string fileFor(const std::u16string& faceName, std::string_view language) = 0;
};

// Stands in when no face can be had: measures plausibly (half an em for narrow characters, a whole one for
// the rest) and draws nothing, so the game runs on.
class BlankFont final : public Font {
public:
    explicit BlankFont(const FontSpec& spec);
    int pixelSize() const override { return px_; }
    int lineHeight() const override { return px_; }
    int ascent() const override { return px_ * 7 / 8; }
    int advance(char32_t c) override;
    int textWidth(std::u16string_view text) override;
    int draw(Surface&, int x, int, std::u16string_view text, Pixel) override { return x + textWidth(text); }

private:
    int px_;
};

// A source's fonts in one text language: what a widget draws its captions with.
struct FontChoice {
    FontSource* source;
    std::string language;
    std::shared_ptr<Font> get(const FontSpec& spec) const { return source->get(spec, language); }
};

// Blank fonts for every spec: a toolkit run without the adapters.
FontSource& blankFonts();

// A font's em in pixels for its size in points, at 96 dots per inch.
int pixelSizeFor(double points);
// Reads one code point from UTF-16 at i and moves past it; a lone surrogate counts as U+FFFD.
char32_t nextCodePoint(std::u16string_view text, size_t& i);

}  // namespace platform
