// The main window at start-up: its geometry, its controls and what it reads.

#include <gtest/gtest.h>

#include "platform/window/headless_host.h"
#include "platform/window/hit_test.h"
#include "shell/frmTextLoad.h"
#include "test_support.h"

using morvane::frmTextLoad;

namespace {

// Lets a test choose the screen before the game starts, as the window takes its position from it
// while loading.
struct Started : testing_support::StartedGame {
    explicit Started(platform::ScreenInfo screen = {}) : StartedGame(testing_support::GameOptions().onScreen(screen)) {}
};

}  // namespace

TEST(StartUp, WindowIsCentredOnTheScreen) {
    struct Case {
        int width, height, left, top;
    };
    // Half of what the window leaves free: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. An
    // odd remainder rounds down, 383 / 2 giving 191. On a screen smaller than the window the
    // position goes negative, (600 - 640) / 2 = -20, and is not held at 0.
    for (Case c : {Case{1024, 768, 192, 144}, Case{1023, 768, 191, 144}, Case{640, 480, 0, 0}, Case{600, 400, -20, -40}}) {
        Started s(platform::ScreenInfo{c.width, c.height, 15, 15});
        EXPECT_EQ(s.form->Form.outerWidthPx(), 640);
        EXPECT_EQ(s.form->Form.outerHeightPx(), 480);
        EXPECT_EQ(s.form->Form.outerLeftPx(), c.left) << c.width;
        EXPECT_EQ(s.form->Form.outerTopPx(), c.top) << c.height;
    }
}

TEST(StartUp, ControlsTakeTheirPlaces) {
    Started s;
    frmTextLoad& f = *s.form;
    EXPECT_EQ(f.Form.clientWidth(), 634);
    EXPECT_EQ(f.Form.clientHeight(), 436);
    // The scene view covers the whole client area, and hides the text window.
    EXPECT_EQ(f.MainPicture.left(), 0);
    EXPECT_EQ(f.MainPicture.top(), 0);
    EXPECT_EQ(f.MainPicture.width(), 634);
    EXPECT_EQ(f.MainPicture.height(), 436);
    // This point is also below the top of the text window at 312 and within its width, so the hit
    // shows which of the two lies in front.
    EXPECT_EQ(platform::hitTest(f.Form, 300, 400), &f.MainPicture);
    // The text window is centred in the client width, not the outer width.
    EXPECT_EQ(f.Picture1.left(), 13);
    EXPECT_EQ(f.Picture1.top(), 312);
    // 634 - 608 leaves 26, hence 13 on each side; the outer width of 640 would have given 16.
    EXPECT_EQ(f.Picture1.width(), 608);
    EXPECT_EQ(f.Picture1.ScaleWidth(), 604);
    // The choice lines are 32 pixels apart and 25 high, which leaves a gap of 7 between them.
    for (auto [label, top] : {std::pair{&f.Label2, 16}, {&f.Label3, 48}, {&f.Label4, 80}}) {
        EXPECT_EQ(label->width(), 608);
        EXPECT_EQ(label->top(), top);
        EXPECT_EQ(label->height(), 25);
        EXPECT_FALSE(label->enabled());
    }
    EXPECT_EQ(f.Label5.width(), 608);
    EXPECT_EQ(f.Label5.height(), 120);
    EXPECT_EQ(f.Brush.width(), 8);
    EXPECT_EQ(f.Image1.width(), 120);
    EXPECT_EQ(f.Image1.top(), 312);
    EXPECT_FALSE(f.Label1.visible());
    EXPECT_EQ(f.Label1.caption(), u"▼");
    // The scene view is black over the client area.
    platform::Surface shot = s.host.screenshot();
    // The middle of the 634 by 436 client area.
    EXPECT_EQ(shot.at(317, 218), platform::rgb(0, 0, 0));
}

TEST(StartUp, StateAfterLoadingWithoutAnyFile) {
    Started s;
    frmTextLoad& f = *s.form;
    // Snum is the record to play next, so it starts at 1 even though no record was loaded.
    EXPECT_EQ(f.Snum, 1);
    EXPECT_EQ(f.SceneMax, 0);
    EXPECT_EQ(f.PicExt, u".quv");
    EXPECT_TRUE(f.Timer3.enabled());
    EXPECT_TRUE(f.Timer1.enabled());
    EXPECT_TRUE(f.Timer2.enabled());
    EXPECT_TRUE(f.Timer4.enabled());
    // Timer5 belongs to the staff roll, while Timer3 above already runs the opening.
    EXPECT_FALSE(f.Timer5.enabled());
    EXPECT_FALSE(f.mnuTxtSpeed.checked);
    EXPECT_FALSE(f.settei.visible);
    EXPECT_EQ(f.TitlePhase, 0);
}
