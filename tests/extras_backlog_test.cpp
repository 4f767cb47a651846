// The backlog: what it keeps of the story, how it pages, what it takes of the input and that the game under it
// stands still while it is open and goes on as it was.

#include <memory>
#include <string>
#include <vector>

#include "extras/backlog.h"
#include "extras/extras.h"
#include "platform/text/text_codec.h"
#include "platform/window/key_codes.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
using platform::InputEvent;

// Feeds the backlog in two ways, through scenes the game plays and through reports handed straight
// to shown, and then looks at its entries, the lit entry, the page's ends and the picture it
// draws. plug builds it over the test's host and gives it to the game's extras, keeping a
// reference for the test. Input goes either to input directly, whose result says whether the
// backlog took it, or through the host, which shows what still reaches the game. While the backlog
// is open the event loop holds its timers, and closing must release them.
extras::ShownText textShown(int record, const std::string& text, const std::string& original = {}) {
    extras::ShownText s;
    s.kind = "text";
    s.record = record;
    s.text = text;
    // An empty original means the text has none, so tests of untranslated text leave the argument
    // out.
    s.hasOriginal = !original.empty();
    s.original = original;
    return s;
}

InputEvent keyEvent(int key, int shift = 0) {
    InputEvent e{InputEvent::Kind::KeyDown};
    e.key = key;
    e.shift = shift;
    return e;
}

// Positive notches are up, towards older entries, and negative ones down.
InputEvent wheelEvent(int notches) {
    InputEvent e{InputEvent::Kind::Wheel};
    e.wheel = notches;
    return e;
}

// The fixture bears the same name as the class under test, so the tests write extras::Backlog in
// full.
class Backlog : public PlayerTest {
public:
    // The backlog over the game, as the player plugs it in, with what it sends again to the text hook.
    extras::Backlog& plug(extras::BacklogOptions options = {}) {
        auto backlog = std::make_unique<extras::Backlog>(host(), options,
                                                         [this](const extras::ShownText& s) { revisited.push_back(s); });
        // Taken before the move, which leaves the pointer null; the object itself stays where it
        // is.
        extras::Backlog& kept = *backlog;
        f().extras().observe(std::move(backlog));
        return kept;
    }
    // Filled by the callback given in plug, one element for each entry sent again.
    std::vector<extras::ShownText> revisited;
};

TEST_F(Backlog, KeepsEachTextWholeAndTheChoiceTakenInTheOrderShown) {
    extras::Backlog& backlog = plug();
    text(1, u"一行目");
    // Each choice is a caption and, after the bar, the label it leads to. The records with those
    // labels stand in the other order below, so following the label and not the position leads to
    // record 4.
    choices(2, u"森へ|WOODS", u"", u"家へ|HOME");
    record(3).Label = u"HOME";
    record(4).Label = u"WOODS";
    text(5, u"森の中");
    f().Snum = 1;
    f().NextScene();
    typeAll();
    f().NextScene();
    // Takes the first choice, 森へ, which goes on past record 4 to the text of record 5.
    f().Label2_Click();
    typeAll();
    // One entry for each text and one for the choice taken; 家へ, which was not taken, leaves none.
    ASSERT_EQ(backlog.entries().size(), 3u);
    EXPECT_EQ(backlog.entries()[0].text, u"一行目");
    EXPECT_FALSE(backlog.entries()[0].choice);
    EXPECT_EQ(backlog.entries()[1].text, u"森へ");
    EXPECT_TRUE(backlog.entries()[1].choice);
    EXPECT_EQ(backlog.entries()[1].record, 2);
    EXPECT_EQ(backlog.entries()[2].text, u"森の中");
    EXPECT_TRUE(backlog.entries()[2].original.empty());
}

TEST_F(Backlog, KeepsTheLastThousandEntries) {
    extras::Backlog& backlog = plug();
    for (int n = 0; n < 1005; ++n) backlog.shown(textShown(1, std::to_string(n)));
    ASSERT_EQ(backlog.entries().size(), 1000u);
    // Of the 1005 entries 0 to 1004, the five oldest are dropped, so 5 is now first.
    EXPECT_EQ(backlog.entries().front().text, u"5");
    EXPECT_EQ(backlog.entries().back().text, u"1004");
}

TEST_F(Backlog, WithNothingShownTheKeysAndTheWheelGoToTheGame) {
    extras::Backlog& backlog = plug();
    for (const InputEvent& e : {wheelEvent(1), keyEvent(platform::KeyPageUp), keyEvent(platform::KeyL)}) {
        // False hands the event on to the game. With no entries there is nothing to open, even for
        // the keys that otherwise do so.
        EXPECT_FALSE(backlog.input(e, false));
        EXPECT_FALSE(backlog.isOpen());
    }
}

TEST_F(Backlog, OpensOnTheWheelUpPageUpOrLAndNotOnOtherKeys) {
    struct Case {
        InputEvent e;
        bool opens;
    };
    const Case cases[] = {
        {wheelEvent(1), true},
        {wheelEvent(-1), false},
        {keyEvent(platform::KeyPageUp), true},
        {keyEvent(platform::KeyL), true},
        {keyEvent(platform::KeyL, platform::ShiftMaskCtrl), false},
        {keyEvent(platform::KeyPageDown), false},
        {keyEvent(platform::KeyUp), false},
        {keyEvent(platform::KeyReturn), false},
        {keyEvent(platform::KeyEscape), false},
    };
    for (const Case& c : cases) {
        // A new game for each case, so a backlog opened by the last one neither takes this event
        // nor holds the timers.
        restart();
        extras::Backlog& backlog = plug();
        backlog.shown(textShown(1, "a"));
        EXPECT_EQ(backlog.input(c.e, false), c.opens) << int(c.e.kind) << " " << c.e.key;
        EXPECT_EQ(backlog.isOpen(), c.opens);
        // The timers are held exactly when the backlog is open: an event it refuses must not stop
        // the game.
        EXPECT_EQ(host().loop().timersHeld(), c.opens);
    }
}

TEST_F(Backlog, UpDownAndTheWheelLightEntriesAndTheWheelDownPastTheNewestCloses) {
    extras::Backlog& backlog = plug();
    for (const char* t : {"a", "b", "c"}) backlog.shown(textShown(1, t));
    ASSERT_TRUE(backlog.openAtNewest());
    // Entries count from 0 at the oldest, so the newest of three is 2. One Up and one notch up
    // then reach 0.
    EXPECT_EQ(backlog.lit(), 2u);
    backlog.input(keyEvent(platform::KeyUp), false);
    backlog.input(wheelEvent(1), false);
    EXPECT_EQ(backlog.lit(), 0u);
    backlog.input(keyEvent(platform::KeyUp), false);  // no older one
    EXPECT_EQ(backlog.lit(), 0u);
    backlog.input(keyEvent(platform::KeyDown), false);
    backlog.input(wheelEvent(-1), false);
    EXPECT_EQ(backlog.lit(), 2u);
    backlog.input(keyEvent(platform::KeyDown), false);  // Down at the newest stays
    EXPECT_TRUE(backlog.isOpen());
    // The wheel differs from the Down key here: a notch down at the newest entry closes the
    // backlog.
    backlog.input(wheelEvent(-1), false);
    EXPECT_FALSE(backlog.isOpen());
    EXPECT_FALSE(host().loop().timersHeld());
}

TEST_F(Backlog, PagesAPageAtATimeAndPageDownAtTheEndCloses) {
    extras::Backlog& backlog = plug();
    // One line each: 24 pixels and the gap between them; the page holds some and not all.
    for (int n = 0; n < 60; ++n) backlog.shown(textShown(1, "entry " + std::to_string(n)));
    ASSERT_TRUE(backlog.openAtNewest());
    // The oldest entry that fits whole on the page. The two checks below make sure that there is
    // something to page through.
    const size_t top = backlog.topWhole();
    ASSERT_GT(top, 0u);
    ASSERT_LT(top, 59u);
    // The page shows entries top to 59. Were top 45, it would hold 15, and the page before it
    // would run from 30 to 44.
    const size_t perPage = 60 - top;
    backlog.pageOlder();  // first to the page's top
    EXPECT_EQ(backlog.lit(), top);
    EXPECT_EQ(backlog.bottom(), 59u);
    backlog.pageOlder();  // then the page before it
    EXPECT_EQ(backlog.bottom(), top - 1);
    EXPECT_EQ(backlog.lit(), backlog.topWhole());
    EXPECT_EQ(backlog.bottom() - backlog.topWhole() + 1, perPage);
    // More turns than are needed: paging past the oldest entry stays at 0.
    for (int n = 0; n < 20; ++n) backlog.pageOlder();
    EXPECT_EQ(backlog.lit(), 0u);
    EXPECT_EQ(backlog.topWhole(), 0u);
    // Ends as soon as the newest entry is lit, because one more page would close the backlog, and
    // that step is checked by itself below. The limit of 20 keeps a paging fault from looping
    // forever.
    for (int n = 0; n < 20 && backlog.lit() < 59; ++n) backlog.pageNewer();
    EXPECT_EQ(backlog.lit(), 59u);
    EXPECT_EQ(backlog.bottom(), 59u);
    EXPECT_TRUE(backlog.isOpen());
    backlog.pageNewer();
    EXPECT_FALSE(backlog.isOpen());
}

TEST_F(Backlog, EnterSendsTheLitEntryAgainAsHistoryAndCtrlCCopiesIt) {
    extras::Backlog& backlog = plug();
    backlog.shown(textShown(4, "Hello", "こんにちは"));
    backlog.shown(textShown(5, "Bye", "さようなら"));
    // Works while the backlog is closed too, and then copies the newest entry.
    EXPECT_TRUE(backlog.input(keyEvent(platform::KeyC, platform::ShiftMaskCtrl), false));
    ASSERT_EQ(host().clipboard.size(), 1u);
    EXPECT_EQ(host().clipboard.back(), "Bye");  // the text now shown
    ASSERT_TRUE(backlog.openAtNewest());
    backlog.input(keyEvent(platform::KeyUp), false);
    backlog.input(keyEvent(platform::KeyReturn), false);
    ASSERT_EQ(revisited.size(), 1u);
    // Only the kind changes, from text to history, so the receiver can tell a repeat from new
    // text; record, text and original are those first shown.
    EXPECT_EQ(revisited[0].kind, "history");
    EXPECT_EQ(revisited[0].record, 4);
    EXPECT_EQ(revisited[0].text, "Hello");
    EXPECT_EQ(revisited[0].original, "こんにちは");
    backlog.input(keyEvent(platform::KeyC, platform::ShiftMaskCtrl), false);
    EXPECT_EQ(host().clipboard.back(), "Hello");  // the lit line
    // Neither sending an entry again nor copying it closes the backlog.
    EXPECT_TRUE(backlog.isOpen());
}

TEST_F(Backlog, TheOriginalLineGoesWhenTheSettingSaysSo) {
    extras::BacklogOptions both, translationOnly;
    translationOnly.showOriginal = false;
    // 0 means no ink found yet. The search stops above row 2, so a row that is found cannot be 0.
    int heights[2] = {};
    for (int k = 0; k < 2; ++k) {
        restart();
        extras::Backlog& backlog = plug(k == 0 ? both : translationOnly);
        backlog.shown(textShown(4, "Hello", "こんにちは"));
        ASSERT_TRUE(backlog.openAtNewest());
        int x = 0, y = 0;
        const platform::Surface* picture = backlog.overlayPicture(x, y);
        ASSERT_NE(picture, nullptr);
        // The lowest row with ink in it: the original's grey line lies below the translation.
        for (int row = picture->height() - 3; row > 2 && !heights[k]; --row)
            for (int col = 3; col < picture->width() - 3; ++col)
                if (picture->at(col, row) != platform::SystemColor::Window) {
                    // The break leaves only the column loop; the row loop ends because heights[k]
                    // is no longer 0.
                    heights[k] = row;
                    break;
                }
    }
    EXPECT_GT(heights[0], heights[1]);
}

// While it is open nothing of the game moves: a line being typed stops where it is and goes on typing once the
// backlog closes; no click, key or mouse move reaches the game.
TEST_F(Backlog, TheGameStandsStillUnderItAndGoesOnAsItWas) {
    extras::Backlog& backlog = plug();
    text(1, u"一行目");
    text(2, u"二行目はもう少し長い行です");
    f().Snum = 1;
    f().NextScene();
    typeAll();
    f().NextScene();
    host().advance(20);
    const int16_t typing = f().CharPos;
    // The line has to be partly typed, or the checks that typing stands still would prove little.
    ASSERT_GT(typing, 1);
    host().wheel(1);
    ASSERT_TRUE(backlog.isOpen());
    // Long enough to finish the line many times over if its timer ran: at the rate seen at the
    // end, one character in 5, it would type 1000.
    host().advance(5000);
    host().click(kTextWindow.x, kTextWindow.y);  // the click closes it and goes no further
    EXPECT_FALSE(backlog.isOpen());
    EXPECT_EQ(f().CharPos, typing);
    // Still the value the second NextScene left, so the click did not move the story on.
    EXPECT_EQ(f().Snum, 3);
    // Opens it again through the host; the Return after it then goes to the backlog and not to the
    // game.
    host().key(platform::KeyPageUp);
    host().key(platform::KeyReturn);
    host().key(platform::KeyEscape);  // closes it; the game's Esc would have switched the text mode
    EXPECT_FALSE(f().mnuTxtSpeed.checked);
    EXPECT_EQ(f().CharPos, typing);
    host().advance(5);
    EXPECT_EQ(f().CharPos, typing + 1);  // typing goes on, a character a tick
}

TEST_F(Backlog, HeldTimersAreDueAsLongAfterAsBefore) {
    platform::EventLoop& loop = host().loop();
    int fired = 0;
    platform::Timer timer("t");
    timer.setInterval(300);
    timer.onTimer = [&fired] { ++fired; };
    loop.addTimer(timer);
    timer.setEnabled(true);
    host().advance(200);
    // Holds the loop directly, without a backlog, to check the rule that opening and closing it
    // rely on.
    loop.holdTimers(true);
    host().advance(10000);
    EXPECT_EQ(fired, 0);
    loop.holdTimers(false);
    // 200 of the 300 had passed before the hold, so 100 remain: nothing at 99, and the timer fires
    // one later. The 10000 spent held count for nothing.
    host().advance(99);
    EXPECT_EQ(fired, 0);
    host().advance(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(Backlog, DrawnOverTheWindowOnlyWhileOpenAndNeverIntoTheGamesSurfaces) {
    extras::Backlog& backlog = plug();
    backlog.shown(textShown(1, "a"));
    const platform::Surface before = host().screenshot();
    // Taken before opening and compared while open, to show that the overlay appears in the
    // screenshot without the text window's own image being drawn on.
    const uint64_t textWindow = f().Picture1.frontImage().version();
    ASSERT_TRUE(backlog.openAtNewest());
    const platform::Surface open = host().screenshot();
    EXPECT_NE(open.pixels(), before.pixels());
    EXPECT_EQ(f().Picture1.frontImage().version(), textWindow);
    backlog.shut();
    EXPECT_EQ(host().screenshot().pixels(), before.pixels());
}

}  // namespace
