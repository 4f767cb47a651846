// A translation into a space-separated script in the text window: lines break at blanks within the window,
// typing reveals the layout of the whole text, and the choice lines are clickable where their captions are.

#include "platform/text/text_language.h"
#include "player/choice_keys.h"
#include "player_fixture.h"

using namespace player_test;
namespace {

// Picture1's client area in the window's client pixels.
constexpr int kTextLeft = 15, kTextTop = 314, kTextWidth = 604, kTextHeight = 116;
constexpr platform::Pixel kPaper = platform::SystemColor::Window;

class PlayerSpacedText : public PlayerTest {
public:
    void SetUp() override {
        textLanguage = "en";
        host().setTextLanguage(textLanguage);
    }

    platform::Font& font() { return *platform::fontFor(f().Picture1, f().Picture1.font()); }
    int width(std::u16string_view text) { return font().textWidth(text); }
    // The text window's inside as the screen shows it.
    platform::Surface window() {
        const platform::Surface shot = host().screenshot();
        platform::Surface out(kTextWidth, kTextHeight);
        for (int y = 0; y < kTextHeight; ++y)
            std::copy_n(shot.row(kTextTop + y) + kTextLeft, kTextWidth, out.row(y));
        return out;
    }
};

std::vector<std::u16string> wordsOf(std::u16string_view line) {
    std::vector<std::u16string> words;
    for (size_t i = 0; i < line.size();) {
        const size_t end = std::min(line.find(u' ', i), line.size());
        if (end > i) words.emplace_back(line.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

TEST_F(PlayerSpacedText, LinesBreakAtBlanksWithinTheWindow) {
    const std::u16string longWord(60, u'w');  // wider than the window
    struct Case {
        const char* name;
        std::u16string text;
    };
    const Case cases[] = {
        {"a paragraph", u"Early in September. The path behind the school ran on into the woods, further than anyone "
                        u"remembered, and nobody had ever asked where it went."},
        {"a word wider than the line", u"It said " + longWord + u" and stopped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        text(1, c.text);
        f().NextScene();
        // The typed lines, as the print position shows them after each character.
        std::vector<std::u16string> lines;
        double y = -1;
        for (char16_t ch : c.text) {
            f().Timer1_Timer();
            EXPECT_LE(f().Picture1.CurrentX, kTextWidth);
            if (f().Picture1.CurrentY != y) lines.emplace_back(), y = f().Picture1.CurrentY;
            lines.back() += ch;
        }
        ASSERT_GT(lines.size(), 1u);
        std::u16string rejoined;
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::vector<std::u16string> words = wordsOf(lines[n]);
            ASSERT_FALSE(words.empty()) << n;
            std::u16string shown;
            for (const auto& word : words) shown += (shown.empty() ? u"" : u" ") + word;
            EXPECT_LE(width(shown), kTextWidth) << n;
            rejoined += (n ? u" " : u"") + shown;
            if (n + 1 == lines.size()) continue;
            // Greedy: the next line's first word did not fit after this line's last; a word wider than the line
            // breaks (no blank at the break) only where its next letter did not fit.
            const std::u16string next = wordsOf(lines[n + 1]).front();
            if (lines[n].back() == u' ')
                EXPECT_GT(width(shown + u" " + next), kTextWidth) << n;
            else
                EXPECT_GT(width(shown + next.front()), kTextWidth) << n;
        }
        // Nothing is lost or doubled; only a word wider than the line is broken.
        std::u16string expected = c.text;
        if (expected.find(longWord) != std::u16string::npos) {
            for (const auto& line : lines) EXPECT_LE(line.size(), 60u);
            rejoined.erase(std::remove(rejoined.begin(), rejoined.end(), u' '), rejoined.end());
            expected.erase(std::remove(expected.begin(), expected.end(), u' '), expected.end());
        }
        EXPECT_EQ(rejoined, expected);
        EXPECT_EQ(f().Picture1.CurrentY, (lines.size() - 1) * font().lineHeight());
    }
}

// Nothing moves while typing: what shows after each character stays where it is, and the text typed whole
// is the text shown at once (Esc) pixel for pixel.
TEST_F(PlayerSpacedText, TypingRevealsTheLayoutOfTheWholeText) {
    const std::u16string story =
        u"She looked back once at the window of the nurse's room, where a light still burned, and then walked "
        u"on without a word.";
    text(1, story);
    f().NextScene();
    std::vector<platform::Surface> typing;
    while (f().CharPos >= 1) {
        f().Timer1_Timer();
        typing.push_back(window());
    }
    const platform::Surface typed = window();
    host().key(platform::KeyEscape);
    ASSERT_EQ(f().Label5.caption(), story);
    const platform::Surface whole = window();
    EXPECT_EQ(typed.pixels(), whole.pixels());
    // Ink only gathers: every pixel inked while typing is inked at the end (a letter typed at the end of a
    // line and moved to the next would leave paper behind).
    for (size_t k = 0; k < typing.size(); k += 7)
        for (int y = 0; y < kTextHeight; ++y)
            for (int x = 0; x < kTextWidth; ++x)
                if (typing[k].at(x, y) != kPaper) {
                    ASSERT_NE(whole.at(x, y), kPaper) << k << ": " << x << "," << y;
                }
    // The text really takes more than one line, and the first line ends short of the edge.
    bool secondLine = false, lineEnd = false;
    for (int x = 0; x < kTextWidth; ++x) {
        secondLine = secondLine || whole.at(x, font().lineHeight() + font().ascent() - 4) != kPaper;
        for (int y = 0; y < font().lineHeight(); ++y) lineEnd = lineEnd || (x >= kTextWidth - 20 && whole.at(x, y) != kPaper);
    }
    EXPECT_TRUE(secondLine);
    EXPECT_FALSE(lineEnd);
}

// A text longer than the window is cut at a whole line, typed and whole alike: nothing of a further line shows at
// the window's bottom, the last line ends at a word left of the marker, and the marker comes once that is typed.
TEST_F(PlayerSpacedText, ATextLongerThanTheWindowIsCutAtAWholeLineLeftOfTheMarker) {
    std::u16string story;
    for (int n = 0; n < 14; ++n) story += u"Tall Bold Kings Hold Flights of Light, ";
    story += u"WELL?";
    text(1, story);
    f().NextScene();
    int ticks = 0;
    for (; f().CharPos >= 1 && ticks < 10000; ++ticks) f().Timer1_Timer();
    const size_t shown = f().typedLayout.shownLength();
    ASSERT_GT(shown, 0u);
    ASSERT_LT(shown, story.size());
    EXPECT_EQ(ticks, int(shown) + 1);  // typing ends where the window cuts the text
    EXPECT_NE(story[shown - 1], u' ');
    EXPECT_EQ(story[shown], u' ');  // at a word's end
    const int lineHeight = font().lineHeight();
    const int fits = kTextHeight / lineHeight;
    const std::vector<platform::TextPlace>& places = f().typedLayout.of(f(), story, false);
    EXPECT_EQ(places[shown - 1].line, fits - 1);
    EXPECT_LE(places[shown - 1].x + width(story.substr(shown - 1, 1)), f().Label1.left());
    const platform::Surface typed = window();
    host().key(platform::KeyEscape);
    EXPECT_EQ(f().Label5.caption(), story.substr(0, shown));
    const platform::Surface whole = window();
    EXPECT_EQ(typed.pixels(), whole.pixels());
    for (const platform::Surface* s : {&typed, &whole})
        for (int y = fits * lineHeight; y < kTextHeight; ++y)
            for (int x = 0; x < kTextWidth; ++x) ASSERT_EQ(s->at(x, y), kPaper) << x << "," << y;
}

// Where a choice's caption is drawn: the red of its highlight, in the text window's client pixels.
struct Ink {
    int left = kTextWidth, top = kTextHeight, right = 0, bottom = 0;
    std::vector<std::pair<int, int>> points;
};

// A choice is clickable over its caption and not beside it; a caption of two lines is clickable
// on its second line, and the choices under it move down, all inside the window.
TEST_F(PlayerSpacedText, ChoicesAreClickableWhereTheirCaptionsAre) {
    const std::u16string captions[] = {
        u"Go into the woods",
        u"Ask the school nurse about the light that was seen over the old chapel on the night before",
        u"Not today",
    };
    const int16_t targets[] = {6, 8, 10};  // Snum after the click
    auto offer = [&] {
        restart();
        choices(2, captions[0] + u"|YES", captions[1] + u"|NO", captions[2] + u"|QUIT");
        record(4).Label = u"YES";
        record(6).Label = u"NO";
        record(8).Label = u"QUIT";
        f().Snum = 2;
        f().NextScene();
        ASSERT_EQ(f().ChoiceWait, -1);
    };
    ASSERT_GT(width(captions[1]), kTextWidth);  // two lines

    Ink ink[3];
    for (int n = 0; n < 3; ++n) {
        offer();
        morvane::lightChoice(f(), n + 1);
        const platform::Surface shown = window();
        for (int y = 0; y < kTextHeight; ++y)
            for (int x = 0; x < kTextWidth; ++x) {
                const platform::Pixel p = shown.at(x, y);
                if (platform::red(p) < 200 || platform::green(p) > 60) continue;  // not the highlight's red
                ink[n].points.emplace_back(x, y);
                ink[n].left = std::min(ink[n].left, x), ink[n].right = std::max(ink[n].right, x + 1);
                ink[n].top = std::min(ink[n].top, y), ink[n].bottom = std::max(ink[n].bottom, y + 1);
            }
        ASSERT_FALSE(ink[n].points.empty()) << n;
    }
    // Drawn whole and apart: the long caption over two lines, each caption below the one before.
    EXPECT_GT(ink[1].bottom - ink[1].top, font().lineHeight());
    EXPECT_LT(ink[0].bottom, ink[1].top);
    EXPECT_LT(ink[1].bottom, ink[2].top);
    EXPECT_GE(ink[0].top, 0);
    EXPECT_LE(ink[2].bottom, kTextHeight);

    struct Click {
        std::string name;
        int x, y;
        int16_t snum;  // 2: no choice taken
    };
    std::vector<Click> clicks;
    for (int n = 0; n < 3; ++n) {
        const Ink& i = ink[n];
        for (size_t k : {size_t(0), i.points.size() / 2, i.points.size() - 1})
            clicks.push_back({"on caption " + std::to_string(n + 1), i.points[k].first, i.points[k].second, targets[n]});
        clicks.push_back({"right of caption " + std::to_string(n + 1), i.right + 12, i.bottom - 4, 2});
    }
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.name);
        offer();
        host().click(kTextLeft + c.x, kTextTop + c.y);
        EXPECT_EQ(f().Snum, c.snum);
        EXPECT_EQ(f().ChoiceWait, c.snum == 2 ? -1 : 0);
    }
}

}  // namespace
