// Font mapping, metrics of the text window's font, and glyph drawing.

#include <gtest/gtest.h>

#include "platform/font.h"

using namespace platform;

namespace {

std::shared_ptr<Font> gothic18() { return Font::get(FontSpec{u"ＭＳ ゴシック", 18.0}); }

TEST(Fonts, FacesMapByName) {
    std::string gothic = fontFileFor(u"ＭＳ ゴシック");
    ASSERT_FALSE(gothic.empty());
    EXPECT_EQ(fontFileFor(u"Arial"), gothic);  // anything unknown falls back to the Gothic face
    EXPECT_NE(fontFileFor(u"ＭＳ Ｐゴシック"), gothic);
    EXPECT_NE(fontFileFor(u"ＭＳ 明朝"), gothic);
    EXPECT_NE(fontFileFor(u"Times New Roman"), gothic);
}

TEST(Fonts, PixelSizeAtNinetySixDotsPerInch) {
    struct Case {
        double points;
        int pixels;
    } cases[] = {{18, 24}, {15.75, 21}, {14.25, 19}, {12, 16}};
    for (const auto& c : cases) EXPECT_EQ(Font::get(FontSpec{u"ＭＳ ゴシック", c.points})->pixelSize(), c.pixels) << c.points;
}

TEST(Fonts, SameSpecSharesOneFont) {
    EXPECT_EQ(gothic18(), gothic18());
    EXPECT_NE(gothic18(), Font::get(FontSpec{u"ＭＳ ゴシック", 18.0, true}));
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

}  // namespace
