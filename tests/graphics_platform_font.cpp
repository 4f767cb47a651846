// Font mapping, metrics of the text window's font, and glyph drawing.

#include <gtest/gtest.h>

#include "platform/text/font.h"
#include "platform/text/text_language.h"
#include "test_adapters.h"

using namespace platform;

namespace {

// The text language the fonts are asked for in (TextLanguageFor sets it for a test).
std::string language;
std::shared_ptr<Font> fontOf(const FontSpec& spec) { return systemFonts().get(spec, language); }
std::string fileOf(const std::u16string& face) { return systemFonts().fileFor(face, language); }

std::shared_ptr<Font> gothic18() { return fontOf(FontSpec{u"ＭＳ ゴシック", 18.0}); }

TEST(Fonts, FacesMapByName) {
    std::string gothic = fileOf(u"ＭＳ ゴシック");
    ASSERT_FALSE(gothic.empty());
    EXPECT_EQ(fileOf(u"Arial"), gothic);  // anything unknown falls back to the Gothic face
    EXPECT_NE(fileOf(u"ＭＳ Ｐゴシック"), gothic);
    EXPECT_NE(fileOf(u"ＭＳ 明朝"), gothic);
    EXPECT_NE(fileOf(u"Times New Roman"), gothic);
}

TEST(Fonts, PixelSizeAtNinetySixDotsPerInch) {
    struct Case {
        double points;
        int pixels;
    } cases[] = {{18, 24}, {15.75, 21}, {14.25, 19}, {12, 16}};
    for (const auto& c : cases) EXPECT_EQ(fontOf(FontSpec{u"ＭＳ ゴシック", c.points})->pixelSize(), c.pixels) << c.points;
}

TEST(Fonts, SameSpecSharesOneFont) {
    EXPECT_EQ(gothic18(), gothic18());
    EXPECT_NE(gothic18(), fontOf(FontSpec{u"ＭＳ ゴシック", 18.0, true}));
}

TEST(Fonts, TextWindowFontFitsTwentyFiveFullWidthCharacters) {
    auto font = gothic18();
    EXPECT_EQ(font->advance(U'あ'), 24);
    EXPECT_EQ(font->lineHeight(), 24);
    std::u16string line(25, u'あ');
    EXPECT_EQ(font->textWidth(line), 600);  // < 604: all on one line
    EXPECT_EQ(font->textWidth(line + u'あ'), 624);  // the 26th reaches past the inner edge
}

TEST(Fonts, SurrogatePairIsOneCharacter) {
    auto font = gothic18();
    EXPECT_EQ(font->textWidth(u"\U0002000B"), font->advance(U'\U0002000B'));
    // A lone surrogate draws as the replacement character.
    std::u16string lone(1, char16_t(0xD840));
    EXPECT_EQ(font->textWidth(lone), font->advance(U'\uFFFD'));
}

TEST(Fonts, GlyphDrawsOnlyInsideItsBoxOverATransparentBackground) {
    auto font = gothic18();
    const Pixel paper = rgb(250, 250, 240), ink = rgb(200, 0, 0);
    Surface s(60, 50, paper);
    uint64_t version = s.version();
    int end = font->draw(s, 10, 12, u"字", ink);
    EXPECT_EQ(end, 10 + font->advance(U'字'));
    EXPECT_GT(s.version(), version);
    int changed = 0, solid = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            Pixel p = s.at(x, y);
            if (p == paper) continue;
            ++changed;
            solid += p == ink;
            bool inBox = x >= 10 && x < end && y >= 12 && y < 12 + font->lineHeight();
            EXPECT_TRUE(inBox) << x << "," << y;
            // Blending moves each channel from the paper towards the ink, never beyond either.
            EXPECT_LE(red(p), 250);
            EXPECT_GE(red(p), 200);
            EXPECT_LE(green(p), 250);
        }
    EXPECT_GT(changed, 20);
    EXPECT_GT(solid, 0);
}

TEST(Fonts, DrawingIsClippedAtEveryEdge) {
    // What shows of a text hanging over the edges equals the same text drawn whole on a larger surface.
    auto font = gothic18();
    for (auto [x, y] : {std::pair{-12, -12}, {8, -12}, {-12, 8}, {8, 8}, {-100, 5}}) {
        Surface small(20, 20, 0), large(100, 100, 0);
        font->draw(small, x, y, u"字あA", 0x00FFFFFF);
        font->draw(large, x + 40, y + 40, u"字あA", 0x00FFFFFF);
        for (int v = 0; v < 20; ++v)
            for (int u = 0; u < 20; ++u) ASSERT_EQ(small.at(u, v), large.at(u + 40, v + 40)) << x << "," << y;
    }
}

// The rows and columns a text's ink covers when drawn at (10, 10) on white: left, top, right, bottom (exclusive).
struct Ink {
    int left = 1000, top = 1000, right = -1, bottom = -1;
    Surface pixels{80, 60, rgb(255, 255, 255)};
};
Ink inkOf(Font& font, std::u16string_view text) {
    Ink ink;
    font.draw(ink.pixels, 10, 10, text, rgb(0, 0, 0));
    for (int y = 0; y < ink.pixels.height(); ++y)
        for (int x = 0; x < ink.pixels.width(); ++x)
            if (ink.pixels.at(x, y) != rgb(255, 255, 255)) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

bool samePixels(const Ink& a, const Ink& b) {
    for (int y = 0; y < a.pixels.height(); ++y)
        for (int x = 0; x < a.pixels.width(); ++x)
            if (a.pixels.at(x, y) != b.pixels.at(x, y)) return false;
    return true;
}

// Sets the text language for one test, and back to the original text after it.
struct TextLanguageFor {
    explicit TextLanguageFor(std::string_view tag) { language = tag; }
    ~TextLanguageFor() { language.clear(); }
};

// ∑ (CP932 0x8794) is not in the IPA faces, which draw their empty box for it as for a character no font has.
// It comes from the first font of the fallback list that has it (with the setup's fonts DejaVu Sans, which is
// also the face of an English translation): the same glyph at the same pixel size, on the IPA face's baseline.
TEST(Fonts, GlyphTheFaceLacksComesFromAnotherFontOnTheSameBaseline) {
    auto font = gothic18();
    const Ink sum = inkOf(*font, u"∑"), box = inkOf(*font, u"\u0378");
    ASSERT_GT(box.right, box.left);  // the box, drawn: the comparison means something
    EXPECT_FALSE(samePixels(sum, box));
    EXPECT_GT(font->advance(U'∑'), 0);

    TextLanguageFor english("en");
    auto own = fontOf(FontSpec{u"ＭＳ ゴシック", 18.0});
    const Ink native = inkOf(*own, u"∑");
    const int down = font->ascent() - own->ascent();  // the IPA face's baseline below the other's
    ASSERT_EQ(sum.right - sum.left, native.right - native.left);
    ASSERT_EQ(sum.top, native.top + down);
    for (int y = native.top; y < native.bottom; ++y)
        for (int x = native.left; x < native.right; ++x)
            ASSERT_EQ(sum.pixels.at(x, y + down), native.pixels.at(x, y)) << x << "," << y;
}

TEST(Fonts, TranslationIntoALatinScriptGetsAProportionalFace) {
    const std::string ipaGothic = fileOf(u"ＭＳ ゴシック");
    for (const char* tag : {"ja", "ja_JP.UTF-8", "zh", "ko"}) {
        TextLanguageFor language(tag);
        EXPECT_EQ(fileOf(u"ＭＳ ゴシック"), ipaGothic) << tag;
        EXPECT_EQ(fontOf(FontSpec{u"ＭＳ ゴシック", 18.0})->advance(U'i'), 12) << tag;
    }
    for (const char* tag : {"en", "fr", "en_GB.UTF-8"}) {
        TextLanguageFor language(tag);
        EXPECT_NE(fileOf(u"ＭＳ ゴシック"), ipaGothic) << tag;
        auto font = fontOf(FontSpec{u"ＭＳ ゴシック", 18.0});
        EXPECT_EQ(font->pixelSize(), 24) << tag;
        EXPECT_LT(font->advance(U'i'), font->advance(U'm')) << tag;
        // Japanese left in a translation still draws, from the fallback fonts.
        const Ink kana = inkOf(*font, u"あ"), box = inkOf(*font, u"\u0378");
        EXPECT_GT(kana.right - kana.left, 12) << tag;
        EXPECT_FALSE(samePixels(kana, box)) << tag;
    }
    EXPECT_EQ(fileOf(u"ＭＳ ゴシック"), ipaGothic);
}

}  // namespace
