// Exit with its notice, the web page and the about box.

#include <gtest/gtest.h>

#include "platform/audio/media_control.h"
#include "platform/window/event_loop.h"
#include "platform/text/font.h"
#include "platform/window/headless_host.h"
#include "platform/text/text_codec.h"
#include "shell/frmTextLoad.h"
#include "shell/frmVersion.h"
#include "test_support.h"

using morvane::frmTextLoad;

namespace {

using Game = testing_support::StartedGame;

// Compared whole with the text of the box, so a change to a single character of the notice fails
// the exit tests.
const std::u16string kNotice = u"本ソフトはフィクションであり、登場する人物、団体名等は実在のものとは一切関係ありません。";

}  // namespace

// Each answer gets a game of its own, because the menu call ends the program, seen here as a
// ProgramEnd exception, and the save file is then read from that game's folder. The answer is
// queued first, since the notice is put up inside the menu call.
TEST(Exit, EveryAnswerOfTheNoticeExitsWithTheFlagsWritten) {
    for (const char* answer : {"cancel", "retry", "continue"}) {
        Game g;
        g.form->Flags[12] = -1;
        // Flag 5 lies below 10, where the file's numbering starts, so it has no slot there and
        // setting it must not change the file's size.
        g.form->Flags[5] = -1;
        g.host.answers.push_back(answer);
        EXPECT_THROW(g.host.chooseMenu(g.form->mnuExit), platform::ProgramEnd) << answer;
        ASSERT_EQ(g.host.shownBoxes.size(), 1u);
        EXPECT_EQ(g.host.shownBoxes[0].text, kNotice);
        EXPECT_EQ(g.host.shownBoxes[0].title, u"おことわり、みたいな～");
        EXPECT_EQ(g.host.shownBoxes[0].style, 38);
        auto bytes = g.dir.read("QUVSAVE0.SAV");
        // At two bytes a flag, counted from flag 10, 492 bytes hold 246 flags, 10 to 255. The
        // assertion stops the test before a short file is indexed out of range.
        ASSERT_EQ(bytes.size(), 492u);
        // A set flag is -1, which is FF FF in 16 bits. Flag 12 starts at byte 2 * 2 = 4, and its
        // unset neighbour 13 at byte 6 must stay zero.
        EXPECT_EQ(bytes[2 * (12 - 10)], 0xFF);  // flag 12 persists
        EXPECT_EQ(bytes[2 * (13 - 10)], 0x00);
    }
}

TEST(Exit, ClosingTheWindowShowsTheNoticeOnceAndCannotBeCancelled) {
    Game g;
    g.host.answers.push_back("cancel");
    EXPECT_THROW(g.host.close(), platform::ProgramEnd);
    // One box, not two: leaving by the close box must not run the notice again while the program
    // ends.
    EXPECT_EQ(g.host.shownBoxes.size(), 1u);
    EXPECT_EQ(g.dir.read("QUVSAVE0.SAV").size(), 492u);
}

TEST(Exit, AllSoundIsClosedBeforeTheFlagsAreWritten) {
    Game g;
    (void)g.host.media().takeCommandLog();
    EXPECT_THROW(g.host.chooseMenu(g.form->mnuExit), platform::ProgramEnd);
    auto log = g.host.media().takeCommandLog();
    ASSERT_FALSE(log.empty());
    // The log was emptied after start-up, so it holds only what the exit sent. With "close all"
    // last, no later command can have reopened a sound.
    EXPECT_EQ(log.back(), "close all");
}

TEST(WebPage, TheAddressOfLabel6GoesToTheShellUnchanged) {
    Game g;
    // The space, the question mark and the semicolon would show up any quoting, escaping or
    // splitting on the way.
    g.form->Label6.setCaption(u"https://example.org/a b?c=1;rm -rf");
    g.host.chooseMenu(g.form->html);
    ASSERT_EQ(g.host.openedAddresses.size(), 1u);
    EXPECT_EQ(g.host.openedAddresses[0], u"https://example.org/a b?c=1;rm -rf");
}

TEST(AboutBox, ClosesOnlyWithItsOkButton) {
    Game g;
    // Attempts at its (absent) close box are ignored; OK closes it.
    g.host.answers = {"cancel", "continue", "ok"};
    g.host.chooseMenu(g.form->mnuVer);
    // An empty queue proves that the first two answers left the box open: had "cancel" closed it,
    // "continue" and "ok" would still be waiting.
    EXPECT_TRUE(g.host.answers.empty());
    // A fresh window each time.
    g.host.chooseMenu(g.form->mnuVer);
}

TEST(AboutBox, ItsControlsAsDesigned) {
    platform::HeadlessHost host{false, {}, testing_support::adapters()};
    morvane::frmVersion about(host);
    EXPECT_EQ(about.Form.caption, u"about...Morvane");
    EXPECT_FALSE(about.Form.controlBox);
    EXPECT_EQ(about.Label2.caption(), u"Morvane");
    EXPECT_EQ(about.Label2.foreColor(), platform::rgb(0, 0, 255));
    EXPECT_EQ(about.Label1.foreColor(), platform::rgb(128, 128, 128));
    // The grey title lies 2 pixels right of and below the blue one, beneath it.
    EXPECT_EQ(about.Label1.left() - about.Label2.left(), 2);
    EXPECT_EQ(about.Label1.top() - about.Label2.top(), 2);
    const auto& kids = about.Form.children();
    // Children are listed from front to back, so the blue label must come before the grey one to
    // be drawn over it.
    EXPECT_LT(std::find(kids.begin(), kids.end(), &about.Label2), std::find(kids.begin(), kids.end(), &about.Label1));
    // The OK button lies wholly inside the client area.
    EXPECT_LE(about.Command1.top() + about.Command1.height(), about.Form.clientHeight());
}

// Beneath the original's picture, left of the OK button: the player's version and licence, each line whole
// within the client area and clear of the picture and the button.
TEST(AboutBox, ShowsThePlayersVersionAndLicence) {
    platform::HeadlessHost host{false, {}, testing_support::adapters()};
    morvane::frmVersion about(host);
    EXPECT_EQ(about.versionLabel.caption(), u"Linux player " + platform::fromUtf8(MORVANE_VERSION));
    EXPECT_NE(about.licenceLabel.caption().find(u"MIT"), std::u16string::npos);
    EXPECT_NE(about.licenceLabel.caption().find(u"GPL-3.0-or-later"), std::u16string::npos);
    for (const platform::Label* label : {&about.versionLabel, &about.licenceLabel}) {
        EXPECT_TRUE(label->visible());
        // The label may overlap the bottom edge of the picture by up to 2 pixels.
        EXPECT_GE(label->top(), about.Image1.top() + about.Image1.height() - 2);
        EXPECT_LE(label->left() + label->width(), about.Command1.left());
        EXPECT_LE(label->top() + label->height(), about.Form.clientHeight());
        const auto font = host.fonts().get(label->font(), "");
        // Measured with the label's own font from the host, since a box of the right size says
        // nothing about whether its text fits on the line.
        EXPECT_LE(font->textWidth(label->caption()), label->width()) << platform::toUtf8(label->caption());
        EXPECT_LE(font->lineHeight(), label->height());
    }
    // Both labels could pass every check in the loop and still cover each other, so their order is
    // tested separately.
    EXPECT_LE(about.versionLabel.top() + about.versionLabel.height(), about.licenceLabel.top());
}

TEST(Terminate, SaysNothingButSavesTheFlags) {
    Game g;
    g.form->Flags[200] = -1;
    // The event goes straight to the loop, with no answer queued, because no box may ask for one
    // on this path.
    platform::InputEvent e{platform::InputEvent::Kind::Terminate};
    EXPECT_THROW(g.host.loop().dispatch(e), platform::ProgramEnd);
    EXPECT_TRUE(g.host.shownBoxes.empty());
    auto bytes = g.dir.read("QUVSAVE0.SAV");
    ASSERT_EQ(bytes.size(), 492u);
    // Flag 200 is at byte 2 * 190 = 380, well inside the 492.
    EXPECT_EQ(bytes[2 * (200 - 10)], 0xFF);
}
