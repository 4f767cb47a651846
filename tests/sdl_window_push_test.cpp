// The real window's push, on SDL's dummy video driver (a window surface in memory): what it sends is what
// was said to have changed, nothing when nothing did, and every window pixel shows its frame pixel at the
// window's scale, or fitted at a size of no whole factor through each filter.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>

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

// The frame the fitted tests show: every pixel unlike its neighbours, so that any mix shows.
void fillNoise(Surface& frame) {
    uint32_t seed = 12345;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) frame.set(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
}

std::vector<Pixel> windowPixels(sdl::SdlWindow& w) {
    SDL_Surface* s = SDL_GetWindowSurface(w.window());
    std::vector<Pixel> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) out.push_back(shown(s, x, y));
    return out;
}

// A 640 x 480 frame in a window of w x h, fitted, drawn whole.
std::unique_ptr<sdl::SdlWindow> fittedWindow(int w, int h, sdl::ScaleFilter filter) {
    auto window = std::make_unique<sdl::SdlWindow>("fit", 0, 0, 640, 480, 1);
    window->setFit(true, filter);
    window->setWindowedSize(w, h);
    fillNoise(window->frame);
    window->frameChanged();
    window->push();
    return window;
}

TEST_F(SdlWindowPush, AWholeFactorShowsTheSamePictureThroughEveryFilter) {
    for (auto filter : {sdl::ScaleFilter::Sharp, sdl::ScaleFilter::Nearest, sdl::ScaleFilter::Smooth}) {
        SCOPED_TRACE(int(filter));
        auto w = fittedWindow(1280, 960, filter);
        ASSERT_TRUE(w->ok()) << SDL_GetError();
        EXPECT_EQ(w->scale(), 2);
        EXPECT_EQ(w->picture(), (Rect{0, 0, 1280, 960}));
        EXPECT_TRUE(showsFrame(*w));
    }
}

TEST_F(SdlWindowPush, SharpDiffersFromNearestOnlyAtTheEdgesOfItsPixels) {
    // A 1280 x 800 screen: 1067 x 800, centred, black beside it.
    auto sharp = fittedWindow(1280, 800, sdl::ScaleFilter::Sharp);
    auto nearest = fittedWindow(1280, 800, sdl::ScaleFilter::Nearest);
    ASSERT_TRUE(sharp->ok() && nearest->ok()) << SDL_GetError();
    ASSERT_EQ(sharp->picture(), (Rect{106, 0, 1067, 800}));
    const sdl::ScaleAxis columns(640, 1067, sdl::ScaleFilter::Sharp), rows(480, 800, sdl::ScaleFilter::Sharp);
    const std::vector<Pixel> a = windowPixels(*sharp), b = windowPixels(*nearest);
    int edges = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1280; ++x) {
            const size_t i = size_t(y) * 1280 + size_t(x);
            const int px = x - 106;
            if (px < 0 || px >= 1067) {
                ASSERT_EQ(a[i], 0u) << x << "," << y;
                ASSERT_EQ(b[i], 0u) << x << "," << y;
                continue;
            }
            const bool edge = columns.mix[size_t(px)] != 0 || rows.mix[size_t(y)] != 0;
            edges += edge;
            const Pixel own = sharp->frame.at(columns.first[size_t(px)], rows.first[size_t(y)]);
            if (!edge) {
                ASSERT_EQ(a[i], b[i]) << x << "," << y;
                ASSERT_EQ(a[i], own) << x << "," << y;
            } else if (rows.mix[size_t(y)] == 0) {
                // Across a column edge: each byte the two pixels' bytes by the share of each.
                const Pixel next = sharp->frame.at(columns.first[size_t(px)] + 1, rows.first[size_t(y)]);
                const int m = columns.mix[size_t(px)];
                for (int shift : {0, 8, 16}) {
                    const int want = ((int(own >> shift) & 255) * (sdl::kShares - m) + (int(next >> shift) & 255) * m) / sdl::kShares;
                    ASSERT_EQ(int(a[i] >> shift) & 255, want) << x << "," << y << " byte " << shift / 8;
                }
            }
        }
    EXPECT_GT(edges, 0);
    // Even: every frame pixel covers 1067 / 640 window pixels, its own and its share of those at its edges;
    // the nearest pixel gives some two and some one.
    for (const auto& [frameSize, windowSize] : {std::pair{640, 1067}, std::pair{480, 800}, std::pair{640, 1440}}) {
        const sdl::ScaleAxis axis(frameSize, windowSize, sdl::ScaleFilter::Sharp);
        std::vector<int> cover(static_cast<size_t>(frameSize), 0);
        for (int i = 0; i < windowSize; ++i) {
            cover[size_t(axis.first[size_t(i)])] += sdl::kShares - axis.mix[size_t(i)];
            if (axis.mix[size_t(i)]) cover[size_t(axis.first[size_t(i)] + 1)] += axis.mix[size_t(i)];
        }
        for (int p = 0; p < frameSize; ++p)
            ASSERT_NEAR(cover[size_t(p)], double(sdl::kShares) * windowSize / frameSize, 1.0) << frameSize << " -> " << windowSize << " at " << p;
    }
}

// Every window pixel of a fit, through each filter: the frame's row mixed across its column edge, then
// two such rows mixed across their row edge, each byte by the shares, rounded down.
TEST_F(SdlWindowPush, EveryFilterMixesEachWindowPixelAcrossBothAxes) {
    for (auto filter : {sdl::ScaleFilter::Sharp, sdl::ScaleFilter::Nearest, sdl::ScaleFilter::Smooth}) {
        SCOPED_TRACE(int(filter));
        auto w = fittedWindow(1280, 800, filter);
        ASSERT_TRUE(w->ok()) << SDL_GetError();
        const Rect pic = w->picture();
        const sdl::ScaleAxis columns(640, pic.w, filter), rows(480, pic.h, filter);
        auto mix = [](Pixel a, Pixel b, int m) {
            Pixel out = 0;
            for (int shift : {0, 8, 16})
                out |= Pixel(((int(a >> shift) & 255) * (sdl::kShares - m) + (int(b >> shift) & 255) * m) / sdl::kShares) << shift;
            return out;
        };
        auto across = [&](int px, int fy) {
            const int c = columns.first[size_t(px)];
            return mix(w->frame.at(c, fy), w->frame.at(std::min(c + 1, 639), fy), columns.mix[size_t(px)]);
        };
        const std::vector<Pixel> shown = windowPixels(*w);
        for (int y = 0; y < pic.h; ++y)
            for (int px = 0; px < pic.w; ++px) {
                const int r = rows.first[size_t(y)], m = rows.mix[size_t(y)];
                const Pixel want = m ? mix(across(px, r), across(px, r + 1), m) : across(px, r);
                ASSERT_EQ(shown[size_t(pic.y + y) * 1280 + size_t(pic.x + px)], want) << px << "," << y;
            }
    }
}

TEST_F(SdlWindowPush, AFittedWindowSendsOnlyWhatChangedAsADrawingOfAllWouldShowIt) {
    for (auto filter : {sdl::ScaleFilter::Sharp, sdl::ScaleFilter::Nearest, sdl::ScaleFilter::Smooth}) {
        SCOPED_TRACE(int(filter));
        auto w = fittedWindow(1280, 800, filter);
        ASSERT_TRUE(w->ok()) << SDL_GetError();
        const uint64_t pushes = w->pushCount();
        w->push();  // nothing changed
        EXPECT_EQ(w->pushCount(), pushes);
        const Rect glyph{301, 17, 24, 25};
        w->frame.fillRect(glyph.x, glyph.y, glyph.w, glyph.h, rgb(250, 1, 2));
        w->frameChanged(glyph);
        w->push();
        EXPECT_EQ(w->lastPushed(), std::vector<Rect>{glyph});
        const std::vector<Pixel> part = windowPixels(*w);
        w->invalidate();
        w->push();
        EXPECT_TRUE(part == windowPixels(*w));
    }
}

// A part the window is told to show from a picture: the push draws it from there, and at a whole factor
// leaves the frame as it was until the frame is refreshed; a push that draws all of the window, or a
// fitted one (which mixes pixels across the part's edges), refreshes it first.
TEST_F(SdlWindowPush, APartShownFromAPictureIsDrawnFromItAndTheFrameTakesItWhenRefreshed) {
    struct Case {
        int scale;  // 0: fitted to 1280 x 800
        bool whole;  // the push draws all of the window
        Rect part;
    };
    const Rect inside{3, 17, 597, 431}, rows{0, 17, 640, 431};
    for (const Case& k : {Case{1, false, inside}, Case{2, false, rows}, Case{3, false, inside}, Case{2, true, inside},
                          Case{0, false, inside}}) {
        SCOPED_TRACE(testing::Message() << "scale " << k.scale << (k.whole ? ", whole" : "") << ", width " << k.part.w);
        auto w = k.scale ? std::make_unique<sdl::SdlWindow>("shown", 0, 0, 640, 480, k.scale)
                         : fittedWindow(1280, 800, sdl::ScaleFilter::Smooth);
        ASSERT_TRUE(w->ok()) << SDL_GetError();
        if (k.scale) {
            fillNoise(w->frame);
            w->frameChanged();
            w->push();
        }
        Surface picture(660, 460);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.set(x, y, rgb(uint8_t(x), uint8_t(y), uint8_t(x * y)));
        const Rect& part = k.part;
        const int sx = 2, sy = 5;
        Surface expected = w->frame;
        for (int y = 0; y < part.h; ++y)
            for (int x = 0; x < part.w; ++x) expected.set(part.x + x, part.y + y, picture.at(sx + x, sy + y));
        std::vector<Rect> redrawn;
        w->redrawFrame = [&](const Rect& r) {
            redrawn.push_back(r);
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) w->frame.set(x, y, expected.at(x, y));
        };
        const Surface before = w->frame;
        w->frameShows(part, picture, sx, sy);
        if (k.whole) w->invalidate();
        w->push();
        EXPECT_EQ(w->lastPushed(), (std::vector<Rect>{k.whole ? Rect{0, 0, 640, 480} : part}));
        const bool refreshed = k.whole || !k.scale;
        EXPECT_EQ(std::as_const(w->frame).pixels(), (refreshed ? expected : before).pixels());
        EXPECT_EQ(w->frameStale(), !refreshed);
        w->refreshFrame();
        EXPECT_EQ(redrawn, std::vector<Rect>{part});
        EXPECT_EQ(std::as_const(w->frame).pixels(), std::as_const(expected).pixels());
        EXPECT_FALSE(w->frameStale());
        if (k.scale) {
            EXPECT_TRUE(showsFrame(*w));
        } else {
            const std::vector<Pixel> shownPart = windowPixels(*w);
            w->invalidate();
            w->push();
            EXPECT_TRUE(shownPart == windowPixels(*w));
        }
    }
}

// A line typed from a picture leaves a part of the frame behind a glyph at a time: however many, the
// frame is drawn again in a few parts that hold them all.
TEST_F(SdlWindowPush, ManyPartsShownFromAPictureAreRedrawnInAFewThatHoldThemAll) {
    sdl::SdlWindow w("glyphs", 0, 0, 640, 480, 1);
    ASSERT_TRUE(w.ok()) << SDL_GetError();
    fillNoise(w.frame);
    w.frameChanged();
    w.push();
    std::vector<Rect> redrawn;
    w.redrawFrame = [&](const Rect& r) { redrawn.push_back(r); };
    const Surface glyphs(640, 480, rgb(9, 9, 9));
    std::vector<Rect> typed;
    for (int i = 0; i < 300; ++i) {
        typed.push_back(Rect{(i % 30) * 20, 100 + (i / 30) * 20, 16, 16});
        w.frameShows(typed.back(), glyphs, typed.back().x, typed.back().y);
        w.push();
    }
    w.refreshFrame();
    EXPECT_LE(redrawn.size(), 8u);
    for (const Rect& g : typed)
        EXPECT_TRUE(std::any_of(redrawn.begin(), redrawn.end(), [&](const Rect& r) { return r.unite(g) == r; }));
}

TEST_F(SdlWindowPush, AFittedWindowMapsTheMouseToThePixelItShows) {
    auto w = fittedWindow(1280, 800, sdl::ScaleFilter::Sharp);
    ASSERT_TRUE(w->ok()) << SDL_GetError();
    const sdl::ScaleAxis columns(640, 1067, sdl::ScaleFilter::Sharp), rows(480, 800, sdl::ScaleFilter::Sharp);
    int fx = 0, fy = 0;
    // Each pixel a frame pixel shows alone maps to it, edge pixels to the pixel under their centre.
    for (int x = 0; x < 1067; ++x) {
        ASSERT_TRUE(w->toFrame(106 + x, 400, fx, fy));
        if (!columns.mix[size_t(x)]) {
            ASSERT_EQ(fx, columns.first[size_t(x)]) << x;
        }
        ASSERT_EQ(fx, sdl::ScaleAxis::under(x, 640, 1067)) << x;
    }
    for (int y = 0; y < 800; ++y) {
        ASSERT_TRUE(w->toFrame(600, y, fx, fy));
        if (!rows.mix[size_t(y)]) {
            ASSERT_EQ(fy, rows.first[size_t(y)]) << y;
        }
    }
    // The first and last pixels of the picture, and the black beside it.
    const std::map<std::pair<int, int>, std::pair<int, int>> inside{
        {{106, 0}, {0, 0}}, {{1172, 799}, {639, 479}}, {{107, 1}, {0, 0}}, {{1171, 798}, {639, 479}}};
    for (const auto& [at, want] : inside) {
        EXPECT_TRUE(w->toFrame(at.first, at.second, fx, fy));
        EXPECT_EQ(std::pair(fx, fy), want);
    }
    EXPECT_FALSE(w->toFrame(105, 400, fx, fy));
    EXPECT_FALSE(w->toFrame(1173, 400, fx, fy));
}

}  // namespace
