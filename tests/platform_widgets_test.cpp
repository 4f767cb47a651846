// The parts of the window the toolkit draws itself, without a window: captions' access keys, the menu bar's
// keyboard and mouse, the message box's layout, focus and answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "test_adapters.h"
#include "platform/window/host.h"
#include "platform/window/key_codes.h"
#include "platform/window/menu_bar.h"
#include "platform/window/message_box.h"

using namespace platform;

namespace {

// The installed fonts in the original text's language, as the window's widgets draw in.
const FontChoice kFonts{&systemFonts(), ""};


// The index counts in the text with the markers taken out, not in the caption: in "&&&x" the first
// two become one "&" at 0, and the third marks the "x" at 1. An ampersand with nothing after it
// stays as text.
TEST(AccessKey, TheCharacterAfterTheFirstLoneAmpersandUpperCased) {
    struct Case {
        std::u16string caption, text;
        int index;
        char16_t key;
    } cases[] = {
        {u"&File", u"File", 0, u'F'},
        {u"終了(&X)", u"終了(X)", 3, u'X'},
        {u"E&xit", u"Exit", 1, u'X'},
        {u"&ｆ", u"ｆ", 0, u'F'},          // a full-width letter is its letter's key
        {u"a&&b", u"a&b", -1, 0},           // "&&" is one "&" and no key
        {u"&&&x", u"&x", 1, u'X'},
        {u"&a&b", u"ab", 0, u'A'},          // only the first marks the key
        {u"trailing&", u"trailing&", -1, 0},
        {u"", u"", -1, 0},
    };
    for (const Case& c : cases) {
        const MenuCaption parsed = parseCaption(c.caption);
        EXPECT_EQ(parsed.text, c.text);
        EXPECT_EQ(parsed.accessIndex, c.index);
        EXPECT_EQ(parsed.accessKey, c.key);
    }
}

// A bar of three menus, the middle one hidden: File (Open, a separator, a disabled item, Exit) and Help.
struct Bar {
    // The menus below hold bare pointers to these members, so they are good only while the Bar
    // stays where it was built.
    MenuItem file{"file", u"&File"}, open{"open", u"&Open"}, line{"line", u"-"}, off{"off", u"&Disabled"},
        exit{"exit", u"E&xit"};
    MenuItem hidden{"hidden", u"&Hidden"}, secret{"secret", u"&Secret"};
    MenuItem help{"help", u"&Help"}, about{"about", u"&About"};
    std::vector<Menu*> menus{&file, &hidden, &help};
    std::unique_ptr<MenuBar> bar;
    Bar() {
        // The items and flags are filled in before the MenuBar is made, so it starts from the
        // finished menus.
        file.items = {&open, &line, &off, &exit};
        off.enabled = false;
        hidden.visible = false;
        hidden.items = {&secret};
        help.items = {&about};
        bar = std::make_unique<MenuBar>(menus, kFonts);
    }
};

// Each case walks a fresh bar, so no open menu or highlight carries over from the case before.
TEST(MenuBarKeys, F10AltAndTheArrowsWalkTheVisibleMenusAndChooseOnlyWhatCanBeChosen) {
    struct Key {
        int vk;
        bool alt;
    };
    // "&Hidden" and "&Help" share the key H, and the hidden one comes first in the list; the Alt+H
    // case reaches "about" only if hidden titles are passed over. Down from "open" lands on
    // "exit", as the line and the disabled item between them cannot be chosen.
    struct Case {
        const char* what;
        std::vector<Key> keys;
        const char* chosen;  // the item the last key chose, nullptr for none
        bool openAfter;
    } cases[] = {
        {"F10 opens the first menu on its first item", {{KeyF10, false}, {KeyReturn, false}}, "open", false},
        {"Down passes the separator and the disabled item", {{KeyF10, false}, {KeyDown, false}, {KeySpace, false}},
         "exit", false},
        {"Up from the first wraps to the last", {{KeyF10, false}, {KeyUp, false}, {KeyReturn, false}}, "exit", false},
        {"Right passes the hidden menu", {{KeyF10, false}, {KeyRight, false}, {KeyReturn, false}}, "about", false},
        {"Left from the first wraps to the last", {{KeyF10, false}, {KeyLeft, false}, {KeyReturn, false}}, "about",
         false},
        {"Alt and a title's key open it", {{'H', true}, {KeyReturn, false}}, "about", false},
        {"an item's access key chooses it", {{KeyF10, false}, {'X', false}}, "exit", false},
        {"a disabled item's key does nothing", {{KeyF10, false}, {'D', false}}, nullptr, true},
        {"a hidden menu's key opens nothing", {{'S', true}}, nullptr, false},
        {"Escape closes", {{KeyF10, false}, {KeyEscape, false}}, nullptr, false},
        {"Alt again closes", {{KeyF10, false}, {KeyAlt, false}}, nullptr, false},
    };
    for (const Case& c : cases) {
        Bar b;
        MenuItem* chosen = nullptr;
        // The choice comes back through the reference, and the result, whether the bar took the
        // key, is left to the next test.
        for (const Key& k : c.keys) b.bar->key(k.vk, k.alt, chosen);
        // "(none)" takes the place of a null pointer on both sides, so a case that chooses nothing
        // compares like the others.
        EXPECT_EQ(chosen ? chosen->name() : "(none)", c.chosen ? c.chosen : "(none)") << c.what;
        EXPECT_EQ(b.bar->isOpen(), c.openAfter) << c.what;
    }
}

// The result of key() tells the caller whether the bar used the key; false leaves it for the game.
TEST(MenuBarKeys, AClosedBarLeavesKeysToTheGameAndAnOpenOneTakesThemAll) {
    Bar b;
    MenuItem* chosen = nullptr;
    EXPECT_FALSE(b.bar->key('F', false, chosen));  // without Alt a letter is the game's
    EXPECT_FALSE(b.bar->key(KeyReturn, false, chosen));
    EXPECT_FALSE(b.bar->key('Q', true, chosen));   // no title has Q
    EXPECT_TRUE(b.bar->key('F', true, chosen));
    EXPECT_TRUE(b.bar->isOpen());
    // No item of the File menu has Q, yet the key is taken, so the game does not see keys typed
    // while a menu is open.
    EXPECT_TRUE(b.bar->key('Q', false, chosen));   // open, it takes every key
    EXPECT_EQ(chosen, nullptr);

    // With no menu to open, even F10 is left to the game.
    std::vector<Menu*> none;
    MenuBar empty(none, kFonts);
    EXPECT_FALSE(empty.key(KeyF10, false, chosen));
}

TEST(MenuBarMouse, APressOnATitleOpensItAndAReleaseOnAnItemChoosesIt) {
    Bar b;
    MenuItem* chosen = nullptr;
    // The version is read before the press because only its growth matters, not its value.
    const uint64_t before = b.bar->version();
    EXPECT_TRUE(b.bar->mouseDown(2, MenuBar::kHeight / 2));
    EXPECT_TRUE(b.bar->isOpen());
    EXPECT_GT(b.bar->version(), before);  // the window draws again
    // The drop-down's first item lies just below the bar.
    EXPECT_TRUE(b.bar->mouseUp(10, MenuBar::kHeight + 6, chosen));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->name(), "open");
    EXPECT_FALSE(b.bar->isOpen());
    // Below a closed bar the mouse is the game's.
    EXPECT_FALSE(b.bar->mouseDown(10, MenuBar::kHeight + 6));
    // A press on the open title closes it.
    b.bar->mouseDown(2, 2);
    // The press before this one opened the menu again, so this one meets it open.
    b.bar->mouseDown(2, 2);
    EXPECT_FALSE(b.bar->isOpen());
}

// The question icon with Cancel, Try Again and Continue. It names no default button, so the first
// has the focus; cases add n << 8 to choose the button of index n.
constexpr int kNotice = vbQuestion | vbCancelTryContinue;

TEST(MessageBoxLayout, TheButtonsOfTheStyleSitInOneCentredRowBelowTheText) {
    MessageBoxView box(u"本ソフトはフィクションです。", kNotice, 400, kFonts);
    const auto& buttons = box.buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].answer, IDCANCEL);
    EXPECT_EQ(buttons[1].answer, IDTRYAGAIN);
    EXPECT_EQ(buttons[2].answer, IDCONTINUE);
    EXPECT_EQ(buttons[1].caption.accessKey, u'T');
    EXPECT_EQ(buttons[2].caption.accessKey, u'C');
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].y, buttons[0].y);
        EXPECT_GE(buttons[i].w, 75);
        EXPECT_EQ(buttons[i].h, 23);
        // Neighbours stand 6 pixels apart, measured from the right edge of the one before, so the
        // row holds whatever widths the captions give.
        if (i > 0) {
            EXPECT_EQ(buttons[i].x, buttons[i - 1].x + buttons[i - 1].w + 6);
        }
    }
    // The free space on either side of the row. An odd remainder cannot be halved, hence the one
    // pixel allowed between them.
    const int left = buttons.front().x, right = box.width() - (buttons.back().x + buttons.back().w);
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_GE(left, 12);
    // The margin of 12, the icon of 32 and a gap of 16 put the row at 60 or lower. With the row at
    // 60, the height checked next would be 60 + 23 + 12 = 95.
    EXPECT_GE(buttons[0].y, 12 + 32 + 16);  // below the icon
    EXPECT_EQ(box.height(), buttons[0].y + 23 + 12);
    const Surface& image = box.image();
    EXPECT_EQ(image.width(), box.width());
    EXPECT_EQ(image.height(), box.height());
}

TEST(MessageBoxLayout, ATranslatedCaptionWidensItsButtonAndBringsItsOwnKey) {
    // The function gets the button's original caption, access key included, and returns the text
    // to show. Captions it does not know must come back unchanged.
    auto caption = [](std::u16string_view c) {
        return c == u"再試行(&T)" ? std::u16string(u"&Retry the whole thing once more") : std::u16string(c);
    };
    MessageBoxView plain(u"x", kNotice, 400, kFonts), translated(u"x", kNotice, 400, kFonts, caption);
    EXPECT_GT(translated.buttons()[1].w, plain.buttons()[1].w);
    EXPECT_EQ(translated.buttons()[1].caption.accessKey, u'R');
    // The access key is read from the translated caption, so R now answers and T, which only the
    // original marked, gives 0, no answer.
    EXPECT_EQ(translated.key('R'), IDTRYAGAIN);
    EXPECT_EQ(translated.key('T'), 0);
    EXPECT_GE(translated.width(), plain.width());
}

TEST(MessageBoxLayout, LongTextWrapsWithinTheWidthAndNothingIsLost) {
    // The text has no blanks, so wrapping has nothing to drop, and the joined lines must equal it
    // exactly.
    const std::u16string text =
        u"本ソフトはフィクションであり、登場する人物、団体名等は実在のものとは一切関係ありません。";
    auto font = menuFont(kFonts);
    const std::vector<std::u16string> lines = wrapText(*font, text, 120);
    ASSERT_GT(lines.size(), 1u);
    std::u16string joined;
    for (const std::u16string& line : lines) {
        EXPECT_LE(font->textWidth(line), 120);
        joined += line;
    }
    EXPECT_EQ(joined, text);
    // The width given is a limit for wrapping: at 120 the text needs several lines, at 2000 fewer,
    // and the box's height follows their number.
    MessageBoxView narrow(text, kNotice, 120, kFonts), wide(text, kNotice, 2000, kFonts);
    EXPECT_GT(narrow.height(), wide.height());
}

// The default comes from the style's bits: 2 << 8 is index 2, Continue, while 5 << 8 is past the
// three buttons and falls back to the first. Right three times goes 0, 1, 2, 0. Style 4 is Yes and
// No, which has no Cancel for Escape to give.
TEST(MessageBoxKeys, FocusAnswersAndTheCloseBoxFollowTheStyle) {
    struct Case {
        const char* what;
        int style;
        std::vector<int> keys;
        int answer;  // what the last key answered
    } cases[] = {
        {"Return answers the default, the first", kNotice, {KeyReturn}, IDCANCEL},
        {"the style's default button", kNotice | (2 << 8), {KeySpace}, IDCONTINUE},
        {"a default past the buttons is the first", kNotice | (5 << 8), {KeyReturn}, IDCANCEL},
        {"Tab moves the focus on", kNotice, {KeyTab, KeyReturn}, IDTRYAGAIN},
        {"Right wraps round", kNotice, {KeyRight, KeyRight, KeyRight, KeyReturn}, IDCANCEL},
        {"Left from the first is the last", kNotice, {KeyLeft, KeyReturn}, IDCONTINUE},
        {"an access key answers at once", kNotice, {'C'}, IDCONTINUE},
        {"Escape is Cancel", kNotice, {KeyEscape}, IDCANCEL},
        {"Escape on a lone OK is OK", 0, {KeyEscape}, IDOK},
        {"Escape without Cancel does nothing", 4, {KeyEscape}, 0},
        {"a key that is no button's does nothing", kNotice, {'Q'}, 0},
    };
    for (const Case& c : cases) {
        MessageBoxView box(u"?", c.style, 400, kFonts);
        // key() returns 0 for no answer, so -1 cannot be mistaken for a result.
        int answer = -1;
        // Only the last key's answer is kept; the ones before it just move the focus.
        for (int vk : c.keys) answer = box.key(vk);
        EXPECT_EQ(answer, c.answer) << c.what;
    }
    // The close box follows the same rule as Escape: 0, no answer, when the style has no Cancel.
    EXPECT_EQ(MessageBoxView(u"?", 4, 400, kFonts).closeAnswer(), 0);
    EXPECT_EQ(MessageBoxView(u"?", kNotice, 400, kFonts).closeAnswer(), IDCANCEL);
}

TEST(MessageBoxMouse, AButtonAnswersWhenReleasedOverItselfOnly) {
    MessageBoxView box(u"?", kNotice, 400, kFonts);
    // The third button, Continue, is not the default, so the focus check at the end can tell
    // whether the press moved it.
    const MessageBoxView::Button b = box.buttons()[2];
    EXPECT_EQ(box.mouseDown(b.x + 2, b.y + 2), 0);
    EXPECT_EQ(box.mouseMove(0, 0), 0);
    // Letting go elsewhere also ends the press, so the button has to be pressed again before it
    // can answer.
    EXPECT_EQ(box.mouseUp(0, 0), 0);  // let go elsewhere
    EXPECT_EQ(box.mouseDown(b.x + 2, b.y + 2), 0);
    // x + w - 1 and y + h - 1 are the last pixel inside the button. The release need not be where
    // the press was, only over the same button.
    EXPECT_EQ(box.mouseUp(b.x + b.w - 1, b.y + b.h - 1), IDCONTINUE);
    EXPECT_EQ(box.mouseUp(b.x + 2, b.y + 2), 0);  // no press, no answer
    // The press moved the focus there.
    EXPECT_EQ(box.key(KeyReturn), IDCONTINUE);
}

}  // namespace
