// The line breaker shared by the label wrapping and the message box, on a font of one pixel per narrow
// character and two per wide one.

#include <gtest/gtest.h>

#include "platform/text/text_layout.h"

namespace {

using platform::breakLines;
using Lines = std::vector<std::u16string>;

// The width is a plain sum over the characters, so a case's limits can be counted by hand: "漢字ab"
// measures 2 + 2 + 1 + 1 = 6.
int measure(std::u16string_view text) {
    int width = 0;
    for (char16_t c : text) width += platform::isWideChar(c) ? 2 : 1;
    return width;
}

TEST(TextLayout, BreaksCaptionsAndMessagesEachByItsRules) {
    struct Case {
        const char* name;
        std::u16string_view text;
        int width;
        Lines caption;  // kCaptionBreaking
        Lines message;  // kMessageBreaking
    };
    // Where the two rules part: "ab " measures exactly 3, so the caption keeps the blank and the
    // message drops it. At width 5, "漢字a" just fits; the message fills the line that far, while
    // the caption goes back to the boundary before "a" and keeps "ab" together. " abcd" measures 5
    // against 4: the caption breaks at the leading blank and leaves an empty line, the message
    // cuts after "c". At width 0 each line still takes one character, so the breaking comes to an
    // end.
    const Case cases[] = {
        {"empty text is one empty line", u"", 5, {u""}, {u""}},
        {"a word goes whole to the next line", u"ab cde", 4, {u"ab", u"cde"}, {u"ab", u"cde"}},
        {"a line full up to its blank keeps it only in a caption", u"ab cd", 3, {u"ab ", u"cd"}, {u"ab", u"cd"}},
        {"the blank a line overflows at is dropped", u"abc d", 3, {u"abc", u"d"}, {u"abc", u"d"}},
        {"a word longer than the line breaks where it must", u"abcdefg", 3, {u"abc", u"def", u"g"},
         {u"abc", u"def", u"g"}},
        {"wide characters break anywhere", u"漢字かなカナ", 4, {u"漢字", u"かな", u"カナ"},
         {u"漢字", u"かな", u"カナ"}},
        {"a caption breaks between a wide and a narrow character", u"漢字ab", 5, {u"漢字", u"ab"},
         {u"漢字a", u"b"}},
        {"a blank that starts a line is a break only in a caption", u" abcd", 4, {u"", u"abcd"}, {u" abc", u"d"}},
        {"explicit line ends, CR passed over", u"a\r\nb\n\nc\n", 5, {u"a", u"b", u"", u"c"}, {u"a", u"b", u"", u"c"}},
        {"a line keeps its first character at any width", u"ab", 0, {u"a", u"b"}, {u"a", u"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(breakLines(c.text, c.width, measure, platform::kCaptionBreaking), c.caption);
        EXPECT_EQ(breakLines(c.text, c.width, measure, platform::kMessageBreaking), c.message);
    }
}

TEST(TextLayout, WithoutWrappingOnlyLineEndsBreak) {
    int measured = 0;
    // The comma operator counts the call first and then returns the real width.
    const auto counting = [&](std::u16string_view text) { return ++measured, measure(text); };
    EXPECT_EQ(breakLines(u"abc def 漢字\nghi", platform::kNoWrap, counting, platform::kCaptionBreaking),
              (Lines{u"abc def 漢字", u"ghi"}));
    // Without wrapping there is no limit to compare with, so the text must be split without a
    // single call to the font.
    EXPECT_EQ(measured, 0);
}

TEST(TextLayout, SpacedTextBreaksAtBlanksThatVanishAtTheBreak) {
    struct Case {
        const char* name;
        std::u16string_view text;
        int width;
        Lines lines;
    };
    // In "a bcdefgh" the long word does not share the line of "a": it starts its own and is cut
    // there into 3, 3 and 1. In "ab 漢字かな" the first line holds 2 + 1 + 2 = 5, and the next stops
    // at 4 because another wide character would make 6. Blanks vanish only at a break made by
    // wrapping, so the indent after "\n" stays.
    const Case cases[] = {
        {"words go whole to the next line", u"ab cd ef", 5, {u"ab cd", u"ef"}},
        {"the blanks of a break vanish on both sides", u"ab   cd", 3, {u"ab", u"cd"}},
        {"a blank that overflows starts no line", u"abc  d", 3, {u"abc", u"d"}},
        {"a word longer than the line breaks where it must", u"a bcdefgh", 3, {u"a", u"bcd", u"efg", u"h"}},
        {"an untranslated part breaks beside its wide characters", u"ab 漢字かな", 5, {u"ab 漢", u"字か", u"な"}},
        {"a line end keeps the indent after it", u"ab\n  cd", 9, {u"ab", u"  cd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(breakLines(c.text, c.width, measure, platform::kSpacedBreaking), c.lines);
    }
}

// What the choice lines rely on: laid out again at the width of their widest line, or at any width up to the one
// they were made at, the lines come out the same.
TEST(TextLayout, SpacedLinesAreTheSameAtTheirOwnWidth) {
    // Runs of two and three blanks test the dropping of blanks, and the five-letter words must be
    // cut at width 4, the first one tried.
    const std::u16string text = u"the  quick brown fox   jumps over a lazy dog and runs off into the wood";
    for (int width = 4; width <= 30; ++width) {
        SCOPED_TRACE(width);
        const Lines lines = breakLines(text, width, measure, platform::kSpacedBreaking);
        int widest = 0;
        for (const auto& line : lines) widest = std::max(widest, measure(line));
        for (int narrower = widest; narrower <= width; ++narrower)
            EXPECT_EQ(breakLines(text, narrower, measure, platform::kSpacedBreaking), lines) << narrower;
    }
}

TEST(TextLayout, PlacesAreWhereTheLinesDrawEachCharacter) {
    const std::u16string text = u"ab cd\r\nef  gh";
    const auto places = platform::placeText(text, 5, measure, platform::kSpacedBreaking);
    // Characters that are not drawn have a place too, so index i means the same character in both;
    // the loop below relies on it.
    ASSERT_EQ(places.size(), text.size());
    struct Expected {
        int line, x;
    };
    // a b ' ' c d CR LF e f ' ' ' ' g h: "ab cd", then "ef  gh" is too wide and breaks after "ef".
    const Expected expected[] = {{0, 0},  {0, 1}, {0, 2}, {0, 3}, {0, 4},  {-1, 0}, {-1, 0},
                                 {1, 0},  {1, 1}, {-1, 0}, {-1, 0}, {2, 0}, {2, 1}};
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(places[i].line, expected[i].line) << i;
        // Line -1 marks a character drawn nowhere, here CR, LF and the blanks lost at the break,
        // and its x is not checked.
        if (expected[i].line >= 0) {
            EXPECT_EQ(places[i].x, expected[i].x) << i;
        }
    }
}

}  // namespace
