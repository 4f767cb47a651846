// The opening: the frame table of Timer3, and the whole storyboard with the transitions, first run and
// restart after a staff roll.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/media_control.h"
#include "platform/window/headless_host.h"
#include "platform/picture/picture.h"
#include "shell/frmTextLoad.h"
#include "test_support.h"

using morvane::frmTextLoad;
using platform::Pixel;
using platform::rgb;
using platform::Surface;

namespace {

constexpr Pixel kWhite = rgb(255, 255, 255);

struct Opening : testing_support::StartedGame {
    Opening() : StartedGame(testing_support::GameOptions().later()) {
        writeOpeningPictures();
        start();
    }
    // Title picture n is one colour, distinct per frame.
    static Pixel titleColour(int n) { return rgb(uint8_t(10 * n), 7, 9); }
    void writeOpeningPictures() {
        for (int n = 1; n <= 13; ++n) write("title0" + std::to_string(n) + ".quv", Surface(6, 6, titleColour(n)));
        // Names the frame rule must not produce.
        for (std::string decoy : {"title10.quv", "title1.quv", "title13.quv"}) write(decoy, Surface(6, 6, rgb(1, 1, 1)));
        write("hoge.quv", Surface(634, 436, rgb(30, 60, 90)));
        write("hoge2.quv", Surface(40, 40, rgb(200, 0, 0)));
        write("Mhoge2.quv", Surface(40, 40, kWhite));
        write("moji.quv", Surface(20, 20, rgb(0, 0, 200)));
        write("mmoji.quv", Surface(20, 20, kWhite));
    }
    // Runs frame n alone.
    void frame(int n) {
        f().Timer3.setEnabled(true);
        f().OpeningFrame = int16_t(n);
        f().Timer3_Timer();
    }
    // Advances the virtual clock until the title waits for its click.
    void untilTitleWaits() {
        for (int guard = 0; guard < 10000 && !(f().TitlePhase == 3 && !f().Timer3.enabled()); ++guard) host.advance(5);
    }
};

bool containsRun(const std::vector<std::string>& log, const std::vector<std::string>& run) {
    return !run.empty() && std::search(log.begin(), log.end(), run.begin(), run.end()) != log.end();
}

}  // namespace

TEST(Opening, TitleFramesLoadTheirPictures) {
    Opening o;
    frmTextLoad& f = o.f();
    for (int n = 1; n <= 13; ++n) {
        o.frame(n);
        ASSERT_TRUE(f.MainPicture.picture()) << n;
        // Frame 10 loads title010, not title10; 13 is the fixed name title013.
        EXPECT_EQ(f.MainPicture.picture()->at(0, 0), Opening::titleColour(n)) << n;
        EXPECT_EQ(f.OpeningFrame, n + 1);
        EXPECT_TRUE(f.Timer3.enabled());
    }
}

TEST(Opening, FrameTableActions) {
    Opening o;
    frmTextLoad& f = o.f();
    const auto logo = o.commandsOf(&frmTextLoad::LogoMusic);
    o.frame(0);
    EXPECT_EQ(o.media(), logo);

    o.frame(15);
    EXPECT_EQ(f.FadeMode, 2);
    EXPECT_EQ(f.OpeningFrame, 16);
    f.FadeMode = 0;

    o.frame(16);
    EXPECT_EQ(f.TitlePhase, 1);
    EXPECT_FALSE(f.Timer3.enabled());
    EXPECT_EQ(f.OpeningFrame, 17);

    f.MainPicture.LoadPicture(u"");
    o.frame(27);
    EXPECT_EQ(f.MainPicture.backBuffer().at(19, 19), rgb(0, 0, 200));
    EXPECT_EQ(f.MainPicture.backBuffer().at(20, 20), rgb(0, 0, 0));

    o.frame(31);
    EXPECT_EQ(f.TitlePhase, 3);
    EXPECT_FALSE(f.Timer3.enabled());
    EXPECT_EQ(f.OpeningFrame, 32);

    // The pauses do nothing but count.
    f.TitlePhase = 2;
    const Surface view = f.MainPicture.backBuffer();
    o.media();
    for (int n : {14, 17, 20, 26, 28, 30, 32, 40}) {
        o.frame(n);
        EXPECT_EQ(f.OpeningFrame, n + 1);
        EXPECT_TRUE(f.Timer3.enabled()) << n;
        EXPECT_EQ(f.FadeMode, 0) << n;
        EXPECT_EQ(f.TitlePhase, 2) << n;
    }
    EXPECT_EQ(f.MainPicture.backBuffer().pixels(), view.pixels());
    EXPECT_TRUE(o.media().empty());

    // A tick that finds the timer off only resets the counter.
    f.Timer3.setEnabled(false);
    f.OpeningFrame = 20;
    f.Timer3_Timer();
    EXPECT_EQ(f.OpeningFrame, 0);
    EXPECT_TRUE(o.media().empty());
}

TEST(Opening, FirstRunPlaysIntoTheWaitingTitle) {
    Opening o;
    frmTextLoad& f = o.f();
    const auto logo = o.commandsOf(&frmTextLoad::LogoMusic);
    const auto opening = o.commandsOf(&frmTextLoad::OpeningMusic);
    o.untilTitleWaits();
    ASSERT_EQ(f.TitlePhase, 3);
    const auto log = o.media();
    EXPECT_TRUE(containsRun(log, logo));
    EXPECT_TRUE(containsRun(log, opening));
    EXPECT_EQ(f.OpeningFrame, 32);
    EXPECT_EQ(f.FadeMode, 0);
    // The opening picture with both sprites over it, at full client size.
    const Surface& view = f.MainPicture.frontImage();
    EXPECT_EQ(f.MainPicture.width(), 634);
    EXPECT_EQ(view.at(10, 10), rgb(0, 0, 200));   // moji over hoge2
    EXPECT_EQ(view.at(30, 30), rgb(200, 0, 0));   // hoge2
    EXPECT_EQ(view.at(300, 300), rgb(30, 60, 90));  // hoge, wiped in
}

TEST(Opening, RestartAfterTheStaffRollSkipsLogoAndTitles) {
    Opening o;
    frmTextLoad& f = o.f();
    const auto logo = o.commandsOf(&frmTextLoad::LogoMusic);
    const auto opening = o.commandsOf(&frmTextLoad::OpeningMusic);
    const auto stopEnding = o.commandsOf(&frmTextLoad::StopEnding);
    // The last staff-roll page waits for its click, which requests the fade-out.
    f.Timer3.setEnabled(false);
    o.write("movie.quv", Surface(634, 436, rgb(70, 70, 70)));
    f.MainPicture.LoadPicture(u"movie.quv");
    const auto staffRollPicture = f.MainPicture.picture();
    f.EndingPhase = 2;
    f.FadeMode = 2;
    o.host.advance(18 * 80);
    EXPECT_EQ(f.EndingPhase, 0);
    EXPECT_TRUE(f.Timer3.enabled());
    o.untilTitleWaits();
    ASSERT_EQ(f.TitlePhase, 3);
    const auto log = o.media();
    EXPECT_TRUE(containsRun(log, stopEnding));
    EXPECT_TRUE(containsRun(log, opening));
    EXPECT_FALSE(containsRun(log, logo));
    EXPECT_EQ(f.MainPicture.picture(), staffRollPicture);  // no title picture was loaded
    EXPECT_EQ(f.MainPicture.frontImage().at(300, 300), rgb(30, 60, 90));
    EXPECT_EQ(f.OpeningFrame, 32);
}
