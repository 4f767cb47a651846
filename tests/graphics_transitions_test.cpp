// The transition engine: the dither strip, the steps of each mode, the 18-tick timeline and the completions.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dither_cells.h"
#include "platform/audio/media_control.h"
#include "platform/surface/gdi.h"
#include "platform/window/headless_host.h"
#include "platform/picture/picture.h"
#include "shell/frmTextLoad.h"
#include "test_support.h"

using morvane::frmTextLoad;
using platform::Pixel;
using platform::rgb;
using platform::Surface;

namespace {

constexpr Pixel kBlack = rgb(0, 0, 0);
constexpr Pixel kWhite = rgb(255, 255, 255);

// The dither table as designed: row bytes, bit 7 leftmost, 1 = black.
constexpr uint8_t kCells[16][8] = {
    {0x00, 0x40, 0x00, 0x01, 0x00, 0x00, 0x80, 0x10}, {0x00, 0x44, 0x00, 0x11, 0x00, 0x04, 0x80, 0x11},
    {0x08, 0x54, 0x00, 0x15, 0x00, 0x44, 0x80, 0x11}, {0x08, 0x54, 0x00, 0x15, 0xA0, 0x44, 0x8A, 0x11},
    {0x88, 0x54, 0x22, 0x15, 0xA0, 0x44, 0xAA, 0x11}, {0x8A, 0x54, 0x22, 0x55, 0xA8, 0x44, 0xAA, 0x15},
    {0x8A, 0x55, 0xA2, 0x55, 0xA8, 0x45, 0xAA, 0x55}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0x57, 0xBA, 0x55, 0xEA, 0x5D, 0xAA, 0x55}, {0xAA, 0xD7, 0xBA, 0x55, 0xEF, 0x5D, 0xAA, 0x75},
    {0xBB, 0xF7, 0xBA, 0x55, 0xFF, 0x5D, 0xAA, 0x75}, {0xBB, 0xF7, 0xBE, 0xD5, 0xFF, 0x5F, 0xEA, 0x75},
    {0xBF, 0xF7, 0xBE, 0xF5, 0xFF, 0x5F, 0xFE, 0x75}, {0xBF, 0xF7, 0xBE, 0xF7, 0xFF, 0x7F, 0xFE, 0xF7},
    {0xFF, 0xF7, 0xBE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF7}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

// The cell repeats every 8 pixels in both directions, and the shift puts bit 7 at the left. In
// cell 0, row 1 is 0x40, so x = 1 is black, and so is (9, 9) one cell further on.
bool cellBlack(int k, int x, int y) { return (kCells[k][y % 8] >> (7 - x % 8)) & 1; }

// No opening frames in these tests.
struct Window : testing_support::StartedGame {
    // The result of media() is dropped here. Later tests compare media() with exactly the commands
    // of a single step, down to an empty list, so start-up output must not be mixed in.
    Window() : StartedGame(testing_support::GameOptions().openingOver()) { media(); }
    // The scene view in the game: 400 x 280 outside, 396 x 276 inside, showing a picture.
    void inGame(const Surface& picture) {
        // The view takes its in-game size first, so the 396 x 276 pictures used by the tests fill
        // its inside exactly when they are loaded.
        f().CentreSceneView();
        write("scene.quv", picture);
        f().MainPicture.LoadPicture(u"scene.quv");
    }
};

// Every pixel a distinct colour, with some black ones already there.
Surface speckled(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.set(x, y, (x * 3 + y * 5) % 11 == 0 ? kBlack : rgb(uint8_t(40 + x % 200), uint8_t(40 + y % 200), 99));
    return s;
}

bool allBlack(const Surface& s) {
    // A surface without pixels would also count as black, so callers rely on the view or window
    // having a real size.
    return std::all_of(s.pixels().begin(), s.pixels().end(), [](Pixel p) { return p == kBlack; });
}

// After step k a pixel is black exactly where the cell is black or where it was black before; every other
// pixel keeps its value. Coordinates count from the surface's own top-left corner.
void expectStep(const Surface& before, const Surface& after, int k, const char* what) {
    // The size checks come first because the loops read both surfaces at the same coordinates. A
    // failed ASSERT leaves only this helper, not the calling test, and stops at the first wrong
    // pixel instead of reporting up to 109,296 of them.
    ASSERT_EQ(before.width(), after.width());
    ASSERT_EQ(before.height(), after.height());
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            // The caller must pass a copy of the surface taken before the tick. A reference to the
            // live back buffer would compare the result with itself.
            const Pixel expected = cellBlack(k, x, y) ? kBlack : before.at(x, y);
            ASSERT_EQ(after.at(x, y), expected) << what << " step " << k << " at " << x << "," << y;
        }
}

}  // namespace

TEST(DitherStrip, CellsAndStripMatchTheDesign) {
    const auto& cells = morvane::ditherCells();
    for (int k = 0; k < 16; ++k)
        for (int y = 0; y < 8; ++y) EXPECT_EQ(cells[size_t(k)][size_t(y)], kCells[k][y]) << k << "/" << y;

    const Surface strip = morvane::patternStrip();
    // Sixteen cells of 8 pixels side by side give the width of 128. The height of 16 is one row of
    // dither cells above one row of grey blocks.
    ASSERT_EQ(strip.width(), 128);
    ASSERT_EQ(strip.height(), 16);
    for (int k = 0; k < 16; ++k) {
        int blacks = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(strip.at(8 * k + x, y), cellBlack(k, x, y) ? kBlack : kWhite) << k;
                blacks += cellBlack(k, x, y);
                // A pixel black in cell k - 1 must still be black in cell k. This is what lets the
                // fade paint one cell over the result of the last without a pixel ever needing to
                // return.
                EXPECT_TRUE(k == 0 || !cellBlack(k - 1, x, y) || cellBlack(k, x, y)) << k;  // nested
            }
        // Each cell adds four black pixels: 4 in cell 0, 32 in cell 7 and 64 in cell 15. The last
        // cell is therefore solid, which is why a transition ends completely black or completely
        // shown.
        EXPECT_EQ(blacks, 4 * (k + 1));
        // The lower rows: one flat grey per block.
        const Pixel grey = strip.at(8 * k, 8);
        EXPECT_EQ(platform::red(grey), platform::green(grey));
        for (int y = 8; y < 16; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(strip.at(8 * k + x, y), grey);
    }

    Window w;
    // The started form must already hold the same strip in Pattern, while Brush has the size of a
    // single cell cut from it.
    EXPECT_EQ(w.f().Pattern.backBuffer().pixels(), strip.pixels());
    EXPECT_EQ(w.f().Brush.ScaleWidth(), 8);
    EXPECT_EQ(w.f().Brush.ScaleHeight(), 8);
}

TEST(Transitions, FadeStepsDarkenCellByCell) {
    Window w;
    frmTextLoad& f = w.f();
    w.inGame(speckled(396, 276));
    f.FadeMode = 2;
    // This first tick only takes the request. The steps start with the next one, so step k of the
    // loop is tick k + 2.
    f.Timer2_Timer();
    for (int k = 0; k < 16; ++k) {
        // A copy, since the tick changes the back buffer in place. The steps add up: pixel (1, 1)
        // goes black at step 0, while (8, 0) keeps its colour until step 4, the first cell with
        // bit 7 set in row 0.
        const Surface before = f.MainPicture.backBuffer();
        f.Timer2_Timer();
        expectStep(before, f.MainPicture.backBuffer(), k, "scene view");
        EXPECT_EQ(f.FadeStep, k + 1);
        // A brush made for a step must be released within the same tick, or the count would grow
        // with each step.
        EXPECT_EQ(gdi::liveBrushCount(), 0);
        // Each step is on screen at once.
        EXPECT_EQ(f.MainPicture.frontImage().pixels(), f.MainPicture.backBuffer().pixels());
    }
    EXPECT_TRUE(allBlack(f.MainPicture.backBuffer()));
}

TEST(Transitions, EndFadeDarkensTheWindowAndTheSceneViewWithTheSameCell) {
    Window w;
    frmTextLoad& f = w.f();
    w.inGame(speckled(396, 276));
    f.Picture1.setVisible(false);  // as the end marker does
    const Surface background = f.Form.surface();
    // Guards the check after the loop: a window that was black from the start would pass it
    // without any fade.
    ASSERT_FALSE(allBlack(background));
    f.FadeMode = 5;
    f.Timer2_Timer();
    for (int k = 0; k < 16; ++k) {
        const Surface view = f.MainPicture.backBuffer(), window = f.Form.surface();
        f.Timer2_Timer();
        // Both surfaces are checked against cell k from their own top-left corner, so the pattern
        // is not carried over from the window into the view at the view's offset.
        expectStep(view, f.MainPicture.backBuffer(), k, "scene view");
        expectStep(window, f.Form.surface(), k, "window");
        EXPECT_EQ(gdi::liveBrushCount(), 0);
    }
    EXPECT_TRUE(allBlack(f.Form.surface()));
    EXPECT_TRUE(allBlack(f.MainPicture.backBuffer()));
    // The window has no back buffer of its own: a repaint brings its background picture back.
    f.Form.repaint();
    EXPECT_EQ(f.Form.surface().pixels(), background.pixels());
}

TEST(Transitions, WipeInBringsMasterOutOfBlack) {
    Window w;
    frmTextLoad& f = w.f();
    // The view starts with a coloured picture, so the black expected outside the cell at step 0
    // has to be drawn by the wipe itself.
    w.inGame(speckled(396, 276));
    Surface master(396, 276);
    for (int y = 0; y < 276; ++y)
        for (int x = 0; x < 396; ++x) master.set(x, y, rgb(uint8_t(x), uint8_t(y), 200));
    w.write("master.quv", master);
    f.Master.LoadPicture(u"master.quv");
    f.FadeMode = 4;
    f.Timer2_Timer();
    for (int k = 0; k < 16; ++k) {
        f.Timer2_Timer();
        const Surface& view = f.MainPicture.backBuffer();
        int shown = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x) {
                // Where the cell is black the pixel comes from Master, everywhere else it is black.
                ASSERT_EQ(view.at(x, y), cellBlack(k, x, y) ? master.at(x, y) : kBlack) << k << " " << x << "," << y;
                // Counts the shown pixels of the top-left 8 x 8 block only, which gives 4 at step
                // 0 and 64 at step 15.
                shown += x < 8 && y < 8 && cellBlack(k, x, y);
            }
        EXPECT_EQ(shown, 4 * (k + 1));
        EXPECT_EQ(gdi::liveBrushCount(), 0);
    }
    EXPECT_EQ(f.MainPicture.backBuffer().pixels(), master.pixels());
}

TEST(Transitions, WipeInShowsBlackWhereMasterIsSmaller) {
    Window w;
    frmTextLoad& f = w.f();
    // The white start makes leftovers visible: black beyond the small Master must be written, not
    // merely left as it was.
    w.inGame(Surface(396, 276, kWhite));
    w.write("small.quv", Surface(100, 50, rgb(0, 0, 255)));
    f.Master.LoadPicture(u"small.quv");
    f.FadeMode = 4;
    // One tick takes the request and sixteen draw the steps. The completion tick is left out, so
    // the view is compared just as the last step left it.
    for (int tick = 0; tick < 17; ++tick) f.Timer2_Timer();
    const Surface& view = f.MainPicture.backBuffer();
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            ASSERT_EQ(view.at(x, y), x < 100 && y < 50 ? rgb(0, 0, 255) : kBlack) << x << "," << y;
}

TEST(Transitions, EveryTransitionTakesEighteenTicksFromTheRequest) {
    struct Case {
        uint8_t request;
        bool blackView;
    };
    // The second case fades a view that is already black. It must still run its full length and
    // stay black throughout.
    for (Case c : {Case{2, false}, Case{2, true}, Case{4, false}, Case{5, false}}) {
        Window w;
        frmTextLoad& f = w.f();
        w.inGame(c.blackView ? Surface(396, 276, kBlack) : speckled(396, 276));
        f.Master.setPicture(std::make_shared<const Surface>(speckled(396, 276)));
        f.FadeMode = c.request;
        int completedOn = 0;
        // The count is 1 tick for the request, 16 for the steps and 1 for the completion. The
        // limit of 20 leaves room to notice a late end, and completedOn stays 0 if the transition
        // does not end at all.
        for (int tick = 1; tick <= 20 && !completedOn; ++tick) {
            f.Timer2_Timer();
            if (tick == 1) {
                // A running transition is the request plus 10, so 2, 4 and 5 become 12, 14 and 15.
                // The different value keeps the next tick from taking the same request again.
                EXPECT_EQ(f.FadeMode, c.request + 10);
                EXPECT_EQ(f.FadeStep, 0);
            }
            EXPECT_TRUE(!c.blackView || allBlack(f.MainPicture.backBuffer())) << tick;
            if (f.FadeMode == 0) completedOn = tick;
        }
        EXPECT_EQ(completedOn, 18) << int(c.request);
        // Completion leaves FadeStep at 16, so the tick that takes a request has to set it back to
        // 0 before any step is drawn.
        EXPECT_EQ(f.FadeStep, 16);
    }
}

TEST(Transitions, TheTickThatTakesARequestOnlyRefreshes) {
    for (uint8_t request : {2, 4, 5}) {
        Window w;
        frmTextLoad& f = w.f();
        w.inGame(speckled(396, 276));
        f.Master.setPicture(std::make_shared<const Surface>(Surface(396, 276, kWhite)));
        // Something drawn into the back buffer but not yet shown.
        (void)f.MainPicture.frontImage();
        // Drawing straight into the back buffer leaves the front image behind. If the two agree
        // after the tick, the tick must have refreshed.
        f.MainPicture.backBuffer().fillRect(0, 0, 5, 5, rgb(1, 2, 3));
        const Surface view = f.MainPicture.backBuffer(), window = f.Form.surface();
        f.FadeMode = request;
        f.Timer2_Timer();
        EXPECT_EQ(f.MainPicture.backBuffer().pixels(), view.pixels()) << int(request);
        EXPECT_EQ(f.Form.surface().pixels(), window.pixels()) << int(request);
        EXPECT_EQ(f.MainPicture.frontImage().pixels(), view.pixels()) << int(request);
    }
}

TEST(Transitions, IdleTicksRefreshTheSceneView) {
    Window w;
    frmTextLoad& f = w.f();
    w.inGame(speckled(396, 276));
    (void)f.MainPicture.frontImage();
    f.MainPicture.backBuffer().fillRect(10, 10, 3, 3, rgb(9, 9, 9));
    // Shows that the drawing is not on screen yet. Without this check the one after the tick would
    // prove nothing.
    EXPECT_NE(f.MainPicture.frontImage().at(10, 10), rgb(9, 9, 9));
    w.host.advance(80);  // one Timer2 tick on the virtual clock
    EXPECT_EQ(f.MainPicture.frontImage().at(10, 10), rgb(9, 9, 9));
    EXPECT_EQ(f.FadeMode, 0);
}

// A transition that has done its 16 steps, so the next tick is its completion.
void finishedTransition(frmTextLoad& f, uint8_t running) {
    // The value is the running form, 12, 14 or 15, not the request. Steps count from 0 to 15, so
    // 16 means that none is left and the next tick goes straight to the completion.
    f.FadeMode = running;
    f.FadeStep = 16;
}

TEST(Completions, FadeOutInTheOpeningRequestsTheWipeIn) {
    Window w;
    frmTextLoad& f = w.f();
    w.write("hoge.quv", Surface(20, 10, rgb(5, 6, 7)));
    // The expected commands come from OpeningMusic itself, so the test checks that it is used
    // without repeating its commands here.
    const auto music = w.commandsOf(&frmTextLoad::OpeningMusic);
    f.MainPicture.setLeft(33);
    f.TitlePhase = 1;
    // Both phases would match a finished fade-out. EndingPhase still being 2 afterwards shows that
    // the staff roll's branch was not run as well.
    f.EndingPhase = 2;  // the opening's test comes first
    finishedTransition(f, 12);
    f.Timer2_Timer();
    EXPECT_EQ(w.media(), music);
    ASSERT_TRUE(f.Master.picture());
    EXPECT_EQ(f.Master.picture()->at(0, 0), rgb(5, 6, 7));
    EXPECT_EQ(f.TitlePhase, 2);
    EXPECT_EQ(f.MainPicture.left(), 0);
    // The completion leaves a new request instead of returning to 0. The next tick takes it and
    // turns it into 14, so the wipe-in follows without an idle tick.
    EXPECT_EQ(f.FadeMode, 4);
    EXPECT_EQ(f.EndingPhase, 2);
    f.Timer2_Timer();
    EXPECT_EQ(f.FadeMode, 14);
}

TEST(Completions, FadeOutAfterTheStaffRollRestartsTheOpeningWithoutARefresh) {
    Window w;
    frmTextLoad& f = w.f();
    const auto stop = w.commandsOf(&frmTextLoad::StopEnding);
    // TitlePhase is left alone here, so the ending's branch is reached and the opening starts
    // again at frame 15 with Timer3 running.
    f.EndingPhase = 2;
    finishedTransition(f, 12);
    (void)f.MainPicture.frontImage();
    f.MainPicture.backBuffer().fillRect(0, 0, 4, 4, rgb(1, 2, 3));
    f.Timer2_Timer();
    EXPECT_EQ(w.media(), stop);
    EXPECT_EQ(f.FadeMode, 0);
    EXPECT_EQ(f.OpeningFrame, 15);
    EXPECT_EQ(f.EndingPhase, 0);
    EXPECT_TRUE(f.Timer3.enabled());
    EXPECT_EQ(f.MainPicture.width(), 634);  // the full-size view is kept
    EXPECT_NE(f.MainPicture.frontImage().at(0, 0), rgb(1, 2, 3));  // the tick ended before the refresh
}

TEST(Completions, InGameFadeOutAndWipeInPlaceTheSceneView) {
    for (uint8_t running : {12, 14}) {
        Window w;
        frmTextLoad& f = w.f();
        const auto stop = w.commandsOf(&frmTextLoad::StopOpening);
        finishedTransition(f, running);
        f.Timer2_Timer();
        EXPECT_EQ(f.FadeMode, 0);
        // Only the fade-out sends the commands of StopOpening. The wipe-in must send nothing.
        EXPECT_EQ(w.media(), running == 12 ? stop : std::vector<std::string>{}) << int(running);
        // Centring gives this place for a 634 x 436 client area: (634 - 400) / 2 = 117, and (436 -
        // 120 - 280) / 2 = 18 above the text window.
        EXPECT_EQ(f.MainPicture.left(), 117);
        EXPECT_EQ(f.MainPicture.top(), 18);
        EXPECT_EQ(f.MainPicture.width(), 400);
        EXPECT_EQ(f.MainPicture.height(), 280);
        EXPECT_FALSE(f.Timer3.enabled());
    }
}

TEST(Completions, WipeInOfTheOpeningDrawsTheFirstTitleSprite) {
    Window w;
    frmTextLoad& f = w.f();
    w.write("hoge2.quv", Surface(4, 4, rgb(0, 90, 0)));
    // With a white OR picture the result is the AND picture's own colour, whatever lies below:
    // (black | white) & green is green.
    w.write("Mhoge2.quv", Surface(4, 4, kWhite));
    f.MainPicture.LoadPicture(u"");
    f.TitlePhase = 2;
    finishedTransition(f, 14);
    f.Timer2_Timer();
    EXPECT_EQ(f.FadeMode, 0);
    // The sprite covers 0 to 3 in both directions, so (3, 3) is its last pixel and (4, 4) is the
    // first one still showing the background.
    EXPECT_EQ(f.MainPicture.frontImage().at(3, 3), rgb(0, 90, 0));  // drawn and refreshed
    EXPECT_EQ(f.MainPicture.frontImage().at(4, 4), kBlack);
    EXPECT_EQ(f.OpeningFrame, 17);
    EXPECT_TRUE(f.Timer3.enabled());
    EXPECT_EQ(f.MainPicture.width(), 634);
}

TEST(Completions, EndFadeStartsTheStaffRoll) {
    Window w;
    frmTextLoad& f = w.f();
    // A value other than 0 beforehand, so the check below shows that the completion resets Snum.
    f.Snum = 40;
    finishedTransition(f, 15);
    f.Timer2_Timer();
    EXPECT_EQ(f.FadeMode, 0);
    EXPECT_EQ(f.Snum, 0);
    EXPECT_EQ(f.EndingPhase, 1);
    EXPECT_EQ(f.CreditNo, 1);
    EXPECT_TRUE(f.Timer5.enabled());
    // The end fade leads into the staff roll, so the view keeps its full width instead of the 400
    // used in the game.
    EXPECT_EQ(f.MainPicture.width(), 634);
    EXPECT_EQ(gdi::liveBrushCount(), 0);
}
