#include "shell/assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvane {

using platform::Pixel;
using platform::rgb;
using platform::Surface;

namespace {

// The 16-colour palette of the original toolkit's bitmaps.
constexpr Pixel kBlack = rgb(0, 0, 0), kNavy = rgb(0, 0, 128), kGreen = rgb(0, 128, 0), kTeal = rgb(0, 128, 128),
                kMaroon = rgb(128, 0, 0), kPurple = rgb(128, 0, 128), kOlive = rgb(128, 128, 0),
                kSilver = rgb(192, 192, 192), kGrey = rgb(128, 128, 128), kBlue = rgb(0, 0, 255),
                kYellow = rgb(255, 255, 0), kWhite = rgb(255, 255, 255);

// Ordered 4 x 4 dither between two palette colours, so that a 16-colour picture can shade.
bool ditherOn(int x, int y, double level) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return level * 16.0 > bayer[y & 3][x & 3] + 0.5;
}

void frameRect(Surface& s, int x, int y, int w, int h, Pixel light, Pixel dark) {
    s.fillRect(x, y, w, 1, light);
    s.fillRect(x, y, 1, h, light);
    s.fillRect(x, y + h - 1, w, 1, dark);
    s.fillRect(x + w - 1, y, 1, h, dark);
}

}  // namespace

Surface windowBackground() {
    const int W = 642, H = 442;
    Surface s(W, H);
    // A night-blue ground that lightens towards the bottom, with a faint diagonal weave.
    // Drawn a row at a time (the dither repeats every 4 pixels), since the window is built at start-up.
    for (int y = 0; y < H; ++y) {
        const double level = 0.15 + 0.55 * y / H;
        Pixel ground[4];
        for (int x = 0; x < 4; ++x) ground[x] = ditherOn(x, y, level) ? kNavy : kBlack;
        Pixel* row = s.row(y);
        for (int x = 0; x < W; ++x) row[x] = ground[x & 3];
        // The weave: the two diagonals through every 32nd pixel.
        for (int x = (32 - y % 32) % 32; x < W; x += 32)
            if (ditherOn(x, y, 0.3)) row[x] = kPurple;
        for (int x = y % 32; x < W; x += 32)
            if (ditherOn(x, y, 0.3)) row[x] = kPurple;
    }
    s.touch();
    // Bevelled frames around where the scene view (117,18; 400 x 280) and the text window (13,312;
    // 608 x 120) sit in the game.
    auto bevel = [&](int x, int y, int w, int h) {
        s.fillRect(x - 6, y - 6, w + 12, h + 12, kTeal);
        frameRect(s, x - 6, y - 6, w + 12, h + 12, kSilver, kBlack);
        frameRect(s, x - 3, y - 3, w + 6, h + 6, kBlack, kSilver);
    };
    bevel(117, 18, 400, 280);
    bevel(13, 312, 608, 120);
    // Small gold studs in the corners of the scene frame.
    for (auto [cx, cy] : {std::pair{111, 12}, {523, 12}, {111, 304}, {523, 304}}) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (dx * dx + dy * dy <= 9) s.set(cx + dx, cy + dy, dx + dy < 0 ? kYellow : kOlive);
    }
    // Stars in the margins beside the scene view.
    std::srand(7);
    for (int i = 0; i < 90; ++i) {
        int x = std::rand() % W, y = std::rand() % 300;
        if (x > 100 && x < 535) continue;
        s.set(x, y, i % 5 == 0 ? kWhite : kSilver);
    }
    (void)kGreen;
    (void)kMaroon;
    (void)kGrey;
    (void)kBlue;
    return s;
}

Surface windowIcon() {
    Surface s(32, 32, kTeal);
    frameRect(s, 0, 0, 32, 32, kWhite, kBlack);
    // A little open book with a crescent moon above it.
    for (int y = 18; y < 28; ++y) {
        s.fillRect(4, y, 12, 1, kWhite);
        s.fillRect(16, y, 12, 1, kSilver);
    }
    s.fillRect(15, 17, 2, 12, kNavy);
    for (int y = 3; y < 16; ++y)
        for (int x = 9; x < 23; ++x) {
            double d1 = std::hypot(x - 16.0, y - 9.5), d2 = std::hypot(x - 19.0, y - 8.0);
            if (d1 < 6.5 && d2 > 5.0) s.set(x, y, kYellow);
        }
    return s;
}

Surface choiceCursor() {
    Surface s(32, 32, kCursorTransparent);
    // An arrow-like pointed shape: tip at (0, 0), widening down and to the right.
    for (int y = 0; y < 22; ++y) {
        int width = y < 16 ? y + 1 : std::max(0, 16 - 2 * (y - 16));
        for (int x = 0; x < width && x < 32; ++x) {
            bool edge = x == 0 || x == width - 1 || y == 21 || (y >= 16 && x >= width - 2);
            s.set(x, y, edge ? kBlack : kYellow);
        }
    }
    // Its tail.
    for (int y = 14; y < 26; ++y)
        for (int x = 6; x < 11; ++x) {
            int sx = x + (y - 14) / 2;
            if (sx < 32) s.set(sx, y, (x == 6 || x == 10 || y == 25) ? kBlack : kYellow);
        }
    return s;
}

}  // namespace morvane

namespace morvane {

platform::Surface aboutPicture() {
    using platform::rgb;
    platform::Surface s(302, 67, rgb(255, 255, 255));
    // A dusk sky over a row of roofs, dithered in the 16-colour palette.
    const platform::Pixel navy = rgb(0, 0, 128), purple = rgb(128, 0, 128), maroon = rgb(128, 0, 0),
                          yellow = rgb(255, 255, 0), black = rgb(0, 0, 0), teal = rgb(0, 128, 128);
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < 67; ++y)
        for (int x = 0; x < 302; ++x) {
            double t = y / 66.0;
            platform::Pixel top = t < 0.5 ? navy : purple, bottom = t < 0.5 ? purple : maroon;
            double local = t < 0.5 ? t * 2 : (t - 0.5) * 2;
            s.row(y)[x] = local * 16 > bayer[y & 3][x & 3] + 0.5 ? bottom : top;
        }
    for (int x = 0; x < 302; ++x) {
        int roof = 48 + int(6 * ((x / 23) % 3)) - (x % 23 < 11 ? x % 23 : 22 - x % 23) / 2;
        s.fillRect(x, roof, 1, 67 - roof, black);
    }
    for (int i = 0; i < 12; ++i) s.fillRect(14 + i * 25, 54 + (i % 3) * 3, 3, 3, yellow);
    for (int y = 6; y < 22; ++y)
        for (int x = 250; x < 270; ++x) {
            int dx = x - 260, dy = y - 14, ex = x - 264, ey = y - 11;
            if (dx * dx + dy * dy < 49 && ex * ex + ey * ey > 30) s.set(x, y, yellow);
        }
    s.fillRect(0, 0, 302, 1, teal);
    return s;
}

}  // namespace morvane
