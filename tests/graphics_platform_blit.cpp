// Raster operations, clipping and the brush handles of the drawing interface.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/surface/gdi.h"
#include "platform/surface/surface.h"

using namespace platform;

namespace {

constexpr Pixel kS = 0x00F0A05A;  // source
constexpr Pixel kD = 0x003C96C3;  // destination

// A brush whose pixel (x, y) is distinct for every cell position, so a test can tell which cell
// pixel met which destination pixel.
PatternBrush numberedBrush() {
    PatternBrush b;
    for (int i = 0; i < 64; ++i) b.cell[size_t(i)] = Pixel(0x00FFFF00 | uint32_t(i));
    return b;
}

TEST(RasterOp, EachOperationPerChannel) {
    struct Case {
        uint32_t rop;
        Pixel expected;
    } cases[] = {
        {SRCCOPY, kS},
        {NOTSRCCOPY, 0x000F5FA5},
        {SRCPAINT, kS | kD},
        {SRCAND, kS & kD},
        {MERGECOPY, kS & 0x00FFFF00},  // brush pixel (0, 0)
    };
    PatternBrush brush = numberedBrush();
    for (const auto& c : cases) {
        Surface dst(2, 2, kD), src(2, 2, kS);
        EXPECT_NE(blit(dst, 0, 0, 2, 2, src, 0, 0, c.rop, &brush), 0) << std::hex << c.rop;
        EXPECT_EQ(dst.at(0, 0), c.expected) << std::hex << c.rop;
    }
}

TEST(RasterOp, UnknownOperationDrawsNothing) {
    Surface dst(2, 2, kD), src(2, 2, kS);
    EXPECT_EQ(blit(dst, 0, 0, 2, 2, src, 0, 0, 0x00AA0029), 0);
    EXPECT_EQ(dst.at(1, 1), kD);
}

TEST(RasterOp, MergeCopyBrushIsAnchoredAtTheDestinationCorner) {
    // Blits that start inside the surface and run past one period: pixel (x, y) meets cell (x mod 8, y mod 8)
    // of the destination's own coordinates, not of the blit rectangle or the source, whatever boundary a
    // row of pixels starts at (widths whose rows start at every 4 bytes of 32) and in place too.
    PatternBrush brush = numberedBrush();
    struct Case {
        int width, x, w;
        bool inPlace;
    };
    for (const Case& k : {Case{24, 3, 19, false}, Case{37, 3, 33, false}, Case{101, 1, 99, false},
                          Case{37, 2, 35, true}, Case{101, 5, 90, true}}) {
        SCOPED_TRACE(testing::Message() << k.width << " wide from " << k.x << (k.inPlace ? ", in place" : ""));
        Surface dst(k.width, 20, 0x00FFFFFF), src(k.width, 20, 0x00FFFFFF);
        dst.set(0, 0, 0x00FFFFFF);  // pixels of its own
        blit(dst, k.x, 5, k.w, 13, k.inPlace ? dst : src, k.inPlace ? k.x : 1, k.inPlace ? 5 : 2, MERGECOPY, &brush);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < k.width; ++x) {
                bool inside = x >= k.x && x < k.x + k.w && y >= 5 && y < 18;
                Pixel expected = inside ? brush.cell[size_t((y % 8) * 8 + x % 8)] : 0x00FFFFFF;
                ASSERT_EQ(dst.at(x, y), expected) << x << "," << y;
            }
    }
}

TEST(RasterOp, MergeCopyWithoutBrushIsBlack) {
    Surface dst(9, 9, kD), src(9, 9, kS);
    blit(dst, 0, 0, 9, 9, src, 0, 0, MERGECOPY);
    EXPECT_EQ(dst.at(8, 8), 0u);
}

// Source filled with distinct values, so a misplaced or out-of-range read shows.
Surface numbered(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.set(x, y, Pixel(0x010000 + y * 256 + x));
    return s;
}

TEST(RasterOp, ClipsAtBothSurfaces) {
    struct Case {
        const char* what;
        int x, y, w, h, sx, sy;
    } cases[] = {
        {"past the right and bottom edges", 7, 6, 10, 10, 0, 0},
        {"negative destination", -3, -2, 6, 5, 0, 0},
        {"negative source", 1, 1, 6, 5, -2, -3},
        {"source runs out before the destination", 0, 0, 10, 8, 3, 2},
        {"wholly outside", 20, 0, 4, 4, 0, 0},
        {"empty", 2, 2, 0, 3, 0, 0},
    };
    const Pixel bg = 0x00123456;
    for (const auto& c : cases) {
        Surface src = numbered(6, 5);
        Surface dst(10, 8, bg);
        blit(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, SRCCOPY);
        // Reference: every pixel of the rectangle whose source pixel exists and whose target is on dst.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                int u = x - c.x, v = y - c.y;  // offset inside the blit rectangle
                int sx = c.sx + u, sy = c.sy + v;
                bool copied = u >= 0 && u < c.w && v >= 0 && v < c.h && sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                ASSERT_EQ(dst.at(x, y), copied ? src.at(sx, sy) : bg) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(RasterOp, OverlappingBlitWithinOneSurfaceReadsTheOldPixels) {
    Surface s = numbered(12, 4);
    Surface before = s;
    blit(s, 2, 1, 8, 3, s, 0, 0, SRCPAINT);
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 10; ++x) ASSERT_EQ(s.at(x, y), before.at(x, y) | before.at(x - 2, y - 1));
}

TEST(RasterOp, NotKeepsTheUnusedTopByteClear) {
    Surface s(3, 1, 0);
    blit(s, 0, 0, 3, 1, s, 0, 0, NOTSRCCOPY);
    EXPECT_EQ(s.at(2, 0), 0x00FFFFFFu);
}

TEST(SurfaceWrites, EveryWriteBumpsTheVersion) {
    Surface s(4, 4), other(2, 2, 7);
    auto bumps = [&](auto&& write) {
        uint64_t v = s.version();
        write();
        return s.version() > v;
    };
    EXPECT_TRUE(bumps([&] { s.fill(1); }));
    EXPECT_TRUE(bumps([&] { s.fillRect(1, 1, 2, 2, 3); }));
    EXPECT_TRUE(bumps([&] { s.draw(other, 1, 1); }));
    EXPECT_TRUE(bumps([&] { s.drawStretched(other); }));
    EXPECT_TRUE(bumps([&] { blit(s, 0, 0, 2, 2, other, 0, 0, SRCAND); }));
    EXPECT_TRUE(bumps([&] { s.resize(3, 3); }));
}

TEST(SurfaceWrites, FillRectAndDrawClip) {
    Surface s(4, 3, 0);
    s.fillRect(-1, 2, 3, 5, 9);
    Surface spot(2, 2, 5);
    s.draw(spot, 3, -1);
    const Pixel expected[3][4] = {{0, 0, 0, 5}, {0, 0, 0, 0}, {9, 9, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(s.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(SurfaceWrites, DrawStretchedScalesByNearestNeighbour) {
    Surface src = numbered(2, 2), dst(4, 6);
    dst.drawStretched(src);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, y), src.at(x / 2, y / 3));
}

// Copies and whole-surface draws share pixels; whichever is drawn on next gets its own, the other keeps
// what it had, whatever the write (a raster operation, a pixel, a fill, a part fill).
TEST(SurfaceSharing, CopiesStayIndependentWhateverIsWritten) {
    const std::vector<std::pair<const char*, std::function<void(Surface&, const Surface&)>>> writes = {
        {"blit", [](Surface& d, const Surface& s) { blit(d, 0, 0, 3, 2, s, 0, 0, NOTSRCCOPY); }},
        {"set", [](Surface& d, const Surface&) { d.set(1, 1, 77); }},
        {"fill", [](Surface& d, const Surface&) { d.fill(5); }},
        {"fillRect", [](Surface& d, const Surface&) { d.fillRect(0, 0, 1, 1, 6); }},
        {"row", [](Surface& d, const Surface&) { d.row(0)[2] = 8; }},
    };
    for (const auto& [name, write] : writes) {
        const Surface picture = numbered(3, 2);
        Surface copy = picture, drawn(3, 2, 1);
        drawn.draw(picture, 0, 0);
        EXPECT_TRUE(copy.sharesPixelsWith(picture)) << name;
        EXPECT_TRUE(drawn.sharesPixelsWith(picture)) << name;
        write(drawn, copy);
        write(copy, drawn);
        EXPECT_FALSE(drawn.sharesPixelsWith(picture)) << name;
        EXPECT_EQ(picture.pixels(), numbered(3, 2).pixels()) << name;  // the original never changes
    }
}

TEST(SurfaceSharing, OneColourSurfacesReadAsTheirColour) {
    Surface blank(3, 2, 0x123456), drawnOn(3, 2, 0x123456);
    drawnOn.fillRect(1, 0, 1, 1, 9);
    EXPECT_EQ(blank.at(2, 1), 0x123456u);
    EXPECT_EQ(drawnOn.at(0, 0), 0x123456u);
    EXPECT_EQ(drawnOn.at(1, 0), 9u);
    Surface target(3, 2, 0x123456);
    target.draw(blank, 1, 1);  // the same colour onto itself changes nothing
    target.draw(drawnOn, 0, 0);
    EXPECT_EQ(target.pixels(), drawnOn.pixels());
    target.fill(0xFFFFFFFF);
    EXPECT_EQ(target.at(1, 0), 0x00FFFFFFu);  // the unused top byte stays clear
}

// The pattern step of the transitions: copy a cell into the brush surface, make a brush of it, select,
// blit with MERGECOPY, select back, delete.
TEST(Gdi, PatternStepLeavesNoBrushAndUsesTheSelectedOne) {
    Surface cellStrip(16, 8, 0x00FFFFFF), brushImage(8, 8), scene(10, 9, kS);
    cellStrip.set(8 + 2, 1, 0);  // second cell: one black pixel at (2, 1)
    gdi::DeviceContext strip{&cellStrip}, brushDc{&brushImage}, view{&scene};
    int before = gdi::liveBrushCount();

    gdi::BitBlt(&brushDc, 0, 0, 8, 8, &strip, 8, 0, SRCCOPY);
    gdi::HBRUSH brush = gdi::CreatePatternBrush(brushImage);
    ASSERT_NE(brush, 0u);
    EXPECT_EQ(gdi::liveBrushCount(), before + 1);
    gdi::HGDIOBJ kept = gdi::SelectObject(&view, brush);
    EXPECT_NE(gdi::BitBlt(&view, 0, 0, 10, 9, &view, 0, 0, MERGECOPY), 0);
    EXPECT_EQ(gdi::SelectObject(&view, kept), brush);
    EXPECT_EQ(gdi::DeleteObject(brush), 1);
    EXPECT_EQ(gdi::liveBrushCount(), before);

    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(scene.at(x, y), x % 8 == 2 && y % 8 == 1 ? 0u : kS) << x << "," << y;
}

TEST(Gdi, UnknownHandlesFail) {
    Surface image(8, 8);
    gdi::HBRUSH brush = gdi::CreatePatternBrush(image);
    EXPECT_EQ(gdi::DeleteObject(brush), 1);
    EXPECT_EQ(gdi::DeleteObject(brush), 0);
    EXPECT_EQ(gdi::DeleteObject(0xDEAD), 0);
    gdi::DeviceContext dc{&image};
    EXPECT_EQ(gdi::SelectObject(&dc, brush), 0u);  // deleted: nothing selected
    EXPECT_EQ(dc.brush, 0u);
    EXPECT_EQ(gdi::CreatePatternBrush(Surface()), 0u);
    EXPECT_EQ(gdi::BitBlt(&dc, 0, 0, 8, 8, nullptr, 0, 0, SRCCOPY), 0);
}

}  // namespace
