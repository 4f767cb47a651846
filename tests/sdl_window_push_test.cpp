// The real window's push, on SDL's dummy video driver (a window surface in memory): what it sends is what
// was said to have changed, nothing when nothing did, and every window pixel shows its frame pixel at the
// window's scale.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "backends/sdl/sdl_window.h"

using namespace platform;

namespace {

class SdlWindowPush : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

Pixel shown(SDL_Surface* s, int x, int y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
    return row[x] & 0x00FFFFFFu;
}

// Every window pixel against the frame, at the scale; names the first that differs.
::testing::AssertionResult showsFrame(sdl::SdlWindow& w) {
    SDL_Surface* s = SDL_GetWindowSurface(w.window());
    if (!s || s->format->BytesPerPixel != 4) return ::testing::AssertionFailure() << "no 32-bit window surface";
    const int scale = w.scale();
    for (int y = 0; y < w.frame.height() * scale; ++y)
        for (int x = 0; x < w.frame.width() * scale; ++x)
            if (shown(s, x, y) != w.frame.at(x / scale, y / scale))
                return ::testing::AssertionFailure() << "window pixel " << x << "," << y << " at scale " << scale;
    return ::testing::AssertionSuccess();
}

TEST_F(SdlWindowPush, SendsOnlyWhatChangedAndShowsItAtEachScale) {
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        // An odd width, so rows end inside a block of eight pixels.
        sdl::SdlWindow w("push", 0, 0, 37, 23, scale);
        ASSERT_TRUE(w.ok()) << SDL_GetError();
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) w.frame.set(x, y, rgb(uint8_t(x * 7), uint8_t(y * 11), uint8_t(x ^ y)));
        w.frameChanged();
        w.push();
        EXPECT_TRUE(showsFrame(w));
        const uint64_t pushes = w.pushCount();

        w.push();  // nothing changed
        EXPECT_EQ(w.pushCount(), pushes);

        const Rect glyph{29, 5, 8, 9};  // to the right edge
        w.frame.fillRect(glyph.x, glyph.y, glyph.w, glyph.h, rgb(250, 1, 2));
        w.frameChanged(glyph);
        w.frameChanged(Rect{30, 6, 2, 2});  // inside the first: adds nothing
        w.push();
        EXPECT_EQ(w.pushCount(), pushes + 1);
        EXPECT_EQ(w.lastPushed(), std::vector<Rect>{glyph});
        EXPECT_TRUE(showsFrame(w));
    }
}

TEST_F(SdlWindowPush, AWindowSmallerThanTheFrameShowsWhatFits) {
    // Cut inside a block on the right and at the bottom, so the last blocks have fewer window pixels.
    for (int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        sdl::SdlWindow w("push", 0, 0, 37, 23, scale);
        ASSERT_TRUE(w.ok()) << SDL_GetError();
        SDL_SetWindowSize(w.window(), 37 * scale - 1, 23 * scale - 1);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) w.frame.set(x, y, rgb(uint8_t(x * 5), uint8_t(y * 9), uint8_t(x + y)));
        w.frameChanged();
        w.push();
        SDL_Surface* s = SDL_GetWindowSurface(w.window());
        ASSERT_TRUE(s && s->format->BytesPerPixel == 4);
        ASSERT_EQ(s->w, 37 * scale - 1);
        ASSERT_EQ(s->h, 23 * scale - 1);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                ASSERT_EQ(shown(s, x, y), w.frame.at(x / scale, y / scale)) << x << "," << y;
    }
}

}  // namespace
