// Background scenes, drawn in a 400 x 280 design space that scales to any canvas.
#include <cmath>

#include "pictures.h"

namespace demo {

namespace {

constexpr float kPi = 3.14159265f;

// Maps the 400 x 280 design space onto the canvas, each axis on its own: 634 x 436 gives factors
// of 1.585 and about 1.557. Each scene calls this before drawing, and the helpers below rely on
// the scale it leaves in the canvas.
void designSpace(Canvas& c) {
    c.sx = float(c.w) / 400.0f;
    c.sy = float(c.h) / 280.0f;
}

// A heap of round puffs, lit from above.
void cloud(Canvas& c, float cx, float cy, float s, Rgb lit, Rgb shadow, uint32_t seed) {
    // The seed fixes the shape, so a cloud looks the same on every run. Adding, dropping or
    // reordering draws from r reshapes all the puffs after that point.
    Rng r(seed);
    for (int i = 0; i < 14; ++i) {
        float a = r.range(-1, 1), rad = s * r.range(0.28f, 0.5f);
        // Puffs near the middle are lifted most and those at the ends not at all, which makes the
        // heap domed. With s = 46 a middle puff rises by 9.2 to 27.6 units.
        float x = cx + a * s * 1.3f, y = cy - (1 - std::abs(a)) * s * r.range(0.2f, 0.6f);
        c.ellipse(x, y, rad, rad * 0.85f, vgrad(lit, shadow, y - rad * 0.4f, y + rad * 0.9f));
    }
    // A wide, flat ellipse in the shadow colour goes on last to tie the separate puffs together
    // along the base.
    c.ellipse(cx, cy + s * 0.15f, s * 1.6f, s * 0.25f, flat(shadow), 0.8f);
}

// A round tree crown built from many leaf clusters.
void tree(Canvas& c, float x, float base, float height, Rgb light, Rgb dark, uint32_t seed) {
    Rng r(seed);
    // The trunk comes first so that the leaf clusters cover its upper end.
    c.rect(x - height * 0.04f, base - height * 0.45f, x + height * 0.04f, base, flat(dark * 0.6f));
    for (int i = 0; i < 26; ++i) {
        // The distance is drawn evenly along the radius, not over the area, so clusters crowd
        // towards the middle of the crown and thin out at its rim.
        float a = r.range(0, 2 * kPi), d = r.range(0, 1);
        float px = x + std::cos(a) * d * height * 0.42f;
        // The crown is centred 0.62 of the height above the base. For height 150 and base 226 that
        // is y = 133, with cluster centres up to 63 units sideways and 51 up or down.
        float py = base - height * 0.62f + std::sin(a) * d * height * 0.34f;
        float rad = height * r.range(0.1f, 0.18f);
        c.ellipse(px, py, rad, rad * 0.9f, vgrad(light, dark, py - rad, py + rad * 1.2f));
    }
}

}  // namespace

// Works in whatever scale the caller has set, so designSpace must have run already. yMax must not
// be zero, because the fade divides by it.
void stars(Canvas& c, int count, uint32_t seed, float width, float yMax, float brightness) {
    Rng r(seed);
    for (int i = 0; i < count; ++i) {
        // The second random factor pulls stars upwards, so the sky is denser at the top than near
        // yMax.
        float x = r.range(0, width), y = r.range(0, yMax) * r.range(0.3f, 1.0f);
        float b = r.next();
        Rgb col = mix(hex(0xBFD4FF), hex(0xFFF2D0), r.next());
        float fade = 1 - y / yMax;
        // The few stars above this threshold get a halo and a cross of two thin strokes; they skip
        // the fade towards the horizon.
        if (b > 0.97f) {
            c.glow(x, y, 6, col, 0.9f * brightness);
            c.stroke({{x - 4, y}, {x + 4, y}}, 0.5f, flat(col), 0.6f * brightness);
            c.stroke({{x, y - 4}, {x, y + 4}}, 0.5f, flat(col), 0.6f * brightness);
        } else {
            // Opacity falls to 0.4 of its value at yMax. With b = 0.5 and brightness 1 it is 0.9
            // at the top and 0.36 at the bottom.
            c.glow(x, y, b > 0.8f ? 1.6f : 1.0f, col, (0.4f + b) * brightness * (0.4f + 0.6f * fade));
        }
    }
}

void motes(Canvas& c, int count, uint32_t seed, float x0, float y0, float x1, float y1, Rgb col, float size) {
    Rng r(seed);
    for (int i = 0; i < count; ++i) {
        float x = r.range(x0, x1), y = r.range(y0, y1), s = size * r.range(0.5f, 1.2f);
        // Halo and core share one random size, the halo three times as wide, so a large mote also
        // shines further.
        c.glow(x, y, s * 3, col, 0.35f);
        c.glow(x, y, s, col, 0.8f);
    }
}

// Paints back to front: sky, clouds, hills, building, trees, yard. The dusk flag changes colours
// and light only, so both versions keep the same geometry and a moved shape moves in both.
void drawSchool(Canvas& c, bool dusk) {
    designSpace(c);
    if (dusk)
        c.fillAll(vstops({{0, hex(0x2C3C80)}, {90, hex(0xB66A8A)}, {160, hex(0xF2A66A)}, {205, hex(0xFFD8A0)}}));
    else
        c.fillAll(vstops({{0, hex(0x3478CC)}, {120, hex(0x8CC2EE)}, {200, hex(0xE8F2F6)}}));
    if (dusk) {
        // The low sun is painted before the building, so the walls hide its centre and only the
        // glow around them shows.
        c.glow(320, 190, 230, hex(0xFF9A50), 0.45f);
        c.glow(320, 190, 60, hex(0xFFE0A0), 0.6f);
    } else {
        c.glow(400, -20, 260, hex(0xFFF6D8), 0.35f);
    }
    Rgb cloudLit = dusk ? hex(0xFFC8A0) : hex(0xFFFFFF);
    Rgb cloudShade = dusk ? hex(0x9A6488) : hex(0xC2D2E8);
    cloud(c, 90, 70, 46, cloudLit, cloudShade, 3);
    cloud(c, 300, 50, 36, cloudLit, cloudShade, 5);
    cloud(c, 210, 108, 60, cloudLit, cloudShade, 8);
    // Distant hills.
    c.polygon(smoothPath({{-10, 200}, {-10, 176}, {80, 160}, {170, 172}, {260, 154}, {340, 168}, {410, 160}, {410, 200}}),
              flat(dusk ? hex(0x8A6A8E) : hex(0x9CB4CC)));

    // The school: a long three-storey block with a clock tower.
    Rgb wallTop = dusk ? hex(0xF0C0A0) : hex(0xF2ECDC);
    Rgb wallLow = dusk ? hex(0xB88890) : hex(0xD4CCB8);
    c.rect(30, 108, 370, 216, vgrad(wallTop, wallLow, 108, 216));
    c.rect(176, 64, 224, 110, vgrad(wallTop, wallLow, 60, 110));
    c.polygon({{170, 66}, {200, 46}, {230, 66}}, flat(dusk ? hex(0x6A4A5A) : hex(0x7A8890)));
    c.circle(200, 86, 13, flat(hex(0xFAFAF4)));
    c.stroke({{200, 86}, {200, 77}}, 1.6f, flat(hex(0x303840)));
    c.stroke({{200, 86}, {207, 89}}, 1.6f, flat(hex(0x303840)));
    c.rect(26, 104, 374, 110, flat(dusk ? hex(0x5A4658) : hex(0x8A9098)));
    for (int floor = 0; floor < 3; ++floor)
        for (int col = 0; col < 15; ++col) {
            // Windows sit 22.3 units apart, from x = 38 to about 350, with the floors at y = 118,
            // 150 and 182; floor 0 is the top one.
            float x = 38 + float(col) * 22.3f, y = 118 + float(floor) * 32;
            // Leaves room for the door on the ground floor: columns 6 to 8, at x = 171.8, 194.1
            // and 216.4, are skipped. Moving the door or changing the spacing means adjusting
            // these limits.
            if (x > 168 && x < 226 && floor == 2) continue;
            Paint glass = dusk ? vgrad(hex(0xFFD090), hex(0x8A5A6A), y, y + 20)
                               : vgrad(hex(0xC8E4F8), hex(0x5A7A9A), y, y + 20);
            c.rect(x, y, x + 14, y + 20, glass);
            c.rect(x, y + 9, x + 14, y + 10.2f, flat(wallLow), 0.9f);
            c.rect(x - 1, y + 20, x + 15, y + 22, flat(wallLow * 0.85f));
        }
    c.rect(180, 182, 220, 216, vgrad(hex(0x3A4A5A), hex(0x1A2430), 182, 216));
    c.rect(30, 210, 370, 216, flat(wallLow * 0.8f));

    // Trees on both sides, the schoolyard in front.
    Rgb leafLit = dusk ? hex(0x8A8A4A) : hex(0x6AB04A);
    Rgb leafDark = dusk ? hex(0x2A3A30) : hex(0x1E5A2E);
    tree(c, 20, 226, 150, leafLit, leafDark, 11);
    tree(c, 380, 228, 160, leafLit, leafDark, 12);
    tree(c, 345, 222, 100, leafLit, leafDark, 13);
    c.rect(-1, 216, 401, 281, vgrad(dusk ? hex(0xD0A078) : hex(0xE2D2A6), dusk ? hex(0x8A6458) : hex(0xC2A878), 216, 280));
    for (int i = 0; i < 120; ++i) {
        // Each speck has its own generator, so changing the draws for one speck does not shift the
        // others.
        Rng r(uint32_t(i) + 40);
        float x = r.range(0, 400), y = r.range(220, 280);
        c.ellipse(x, y, r.range(1, 3), 0.6f, flat(dusk ? hex(0x7A5448) : hex(0xB09868)), 0.5f);
    }
    // Long shadows of the trees across the yard.
    c.polygon({{0, 226}, {60, 226}, {190, 280}, {0, 280}}, flat(dusk ? hex(0x4A3448) : hex(0x8A7A60)), 0.35f);
    // Uses the same sun position again, this time over everything at low opacity, so that
    // building, trees and yard share the warm light.
    if (dusk) c.glow(320, 190, 300, hex(0xFF8A40), 0.12f);
}

void drawInfirmary(Canvas& c) {
    designSpace(c);
    // Pale mint walls, a wooden floor, a tall window with the afternoon outside.
    c.fillAll(vstops({{0, hex(0xE4EEE6)}, {200, hex(0xCCDCD2)}}));
    c.rect(-1, 214, 401, 281, vgrad(hex(0xC89E74), hex(0x8A6444), 214, 280));
    // Floorboard joints are 50 units apart at the front edge and 44 at the wall, so they draw
    // together with distance: the first runs from x = -20 to 4, the last from 380 to 356.
    for (int i = 0; i < 9; ++i) c.stroke({{float(i) * 50 - 20, 280}, {float(i) * 44 + 4, 214}}, 0.8f, flat(hex(0x7A5438)), 0.4f);
    // Painted after the joints to cover their upper ends, which reach y = 214.
    c.rect(-1, 208, 401, 216, flat(hex(0xB8C8BE)));

    // Window.
    c.rect(24, 30, 168, 190, vgrad(hex(0x9ACCF0), hex(0xE0F0F4), 30, 190));
    // The bushes outside can reach past the pane, for example a centre at 170 with a radius of 34,
    // so drawing is limited to the glass.
    c.clipTo(24, 30, 168, 190);
    for (int i = 0; i < 9; ++i) {
        Rng r(uint32_t(i) + 7);
        c.ellipse(r.range(20, 170), r.range(110, 190), r.range(20, 34), r.range(16, 26),
                  vgrad(hex(0x8CC86A), hex(0x3A7A44), 100, 190));
    }
    // The clip must be lifted before the frame, whose bars lie partly outside the pane.
    c.noClip();
    c.rect(20, 26, 172, 32, flat(hex(0xF6F8F4)));
    c.rect(20, 188, 172, 196, flat(hex(0xF6F8F4)));
    c.rect(20, 26, 26, 196, flat(hex(0xF6F8F4)));
    c.rect(166, 26, 172, 196, flat(hex(0xF6F8F4)));
    c.rect(93, 26, 99, 196, flat(hex(0xF6F8F4)));
    c.rect(20, 104, 172, 109, flat(hex(0xF6F8F4)));
    // The curtain, half drawn, in soft folds.
    c.polygon(smoothPath({{130, 20}, {176, 20}, {182, 120}, {176, 200}, {150, 204}, {142, 110}}),
              [](float x, float) {
                  // Shifts the sine into 0 to 1 as fold depth, repeating about every 14 units
                  // across. The bed curtain below uses a smaller factor, which gives wider folds
                  // of nearly 20 units.
                  float fold = 0.5f + 0.5f * std::sin(x * 0.45f);
                  return mix(hex(0xFFFFFF), hex(0xD8E4E0), fold * 0.6f);
              });
    c.rect(16, 18, 190, 21, flat(hex(0xA8B4B0)));

    // A bed with white sheets behind a pale green curtain rail.
    c.rect(232, 40, 400, 43, flat(hex(0xA8B4B0)));
    c.polygon(smoothPath({{330, 42}, {400, 42}, {402, 200}, {320, 200}, {326, 120}}),
              [](float x, float) {
                  float fold = 0.5f + 0.5f * std::sin(x * 0.32f);
                  return mix(hex(0xCFE8D8), hex(0x9CC4AE), fold * 0.7f);
              });
    c.rect(214, 150, 340, 196, vgrad(hex(0xFFFFFF), hex(0xDCE2E6), 150, 196));
    c.rect(214, 140, 250, 158, vgrad(hex(0xFFFFFF), hex(0xE0E6EA), 140, 158));
    c.rect(210, 128, 216, 214, flat(hex(0xB4BCC4)));
    c.rect(210, 194, 344, 200, flat(hex(0xB4BCC4)));
    c.rect(338, 150, 344, 214, flat(hex(0xB4BCC4)));

    // A glass medicine cabinet and a desk with a teacup.
    c.rect(182, 60, 226, 150, vgrad(hex(0xE8EEEC), hex(0xC4CEC8), 60, 150));
    for (int shelf = 0; shelf < 3; ++shelf) {
        // Shelves start at y = 74, 100 and 126. Bottles end at y + 16, exactly where the board
        // begins, so they stand on it.
        float y = 74 + float(shelf) * 26;
        c.rect(186, y + 16, 222, y + 18, flat(hex(0xA0ACA8)));
        for (int b = 0; b < 4; ++b) {
            Rgb bottle = b % 2 ? hex(0x9A6A3A) : hex(0x7AA8C8);
            c.rect(188 + float(b) * 8.5f, y + 4, 194 + float(b) * 8.5f, y + 16, flat(bottle), 0.9f);
        }
    }
    c.stroke({{204, 60}, {204, 150}}, 1.0f, flat(hex(0x8A9894)));
    c.rect(90, 196, 200, 202, flat(hex(0xA07850)));
    c.rect(96, 202, 102, 240, flat(hex(0x8A6444)));
    c.rect(188, 202, 194, 240, flat(hex(0x8A6444)));
    c.ellipse(150, 192, 8, 3, flat(hex(0xFFFFFF)));
    c.rect(143, 184, 157, 192, vgrad(hex(0xFFFFFF), hex(0xD8DCE0), 184, 192));
    c.stroke(smoothPath({{157, 186}, {161, 188}, {157, 191}}), 1.2f, flat(hex(0xD0D4D8)));
    for (int i = 0; i < 3; ++i)
        c.stroke(smoothPath({{148 + float(i) * 3, 182}, {146 + float(i) * 3, 176}, {150 + float(i) * 3, 170}}), 0.8f,
                 flat(hex(0xFFFFFF)), 0.5f);

    // Sunlight: a beam through the window, a patch on the floor, and dust in the air.
    c.polygon({{26, 32}, {166, 32}, {300, 260}, {120, 280}}, flat(hex(0xFFF6D8)), 0.16f);
    c.polygon({{120, 230}, {240, 226}, {300, 262}, {150, 270}}, flat(hex(0xFFF0C0)), 0.35f);
    motes(c, 40, 21, 60, 60, 260, 240, hex(0xFFF4D0), 0.8f);
    c.glow(90, 100, 160, hex(0xFFF8E8), 0.25f);
}

void drawRiverside(Canvas& c) {
    designSpace(c);
    // Sunset over the river: orange near the sun, violet above.
    c.fillAll(vstops({{0, hex(0x3A3A80)}, {70, hex(0x9A5A8A)}, {130, hex(0xF08A5A)}, {160, hex(0xFFC878)}}));
    c.glow(250, 150, 240, hex(0xFF9A4A), 0.4f);
    c.circle(250, 148, 18, flat(hex(0xFFF0B8)));
    c.glow(250, 148, 50, hex(0xFFE0A0), 0.7f);
    // Only the first entry names std::tuple; the element type is deduced from it and the other
    // brace lists convert to that type, so the first entry has to keep its explicit type and float
    // values.
    for (auto [x, y, w] : {std::tuple{80.0f, 70.0f, 70.0f}, {300.0f, 60.0f, 90.0f}, {170.0f, 100.0f, 60.0f}}) {
        c.ellipse(x, y, w, 5, flat(hex(0xFFB080)), 0.7f);
        c.ellipse(x + 10, y + 4, w * 0.8f, 3, flat(hex(0x8A4A7A)), 0.6f);
    }
    // The town and hills on the far bank.
    c.polygon(smoothPath({{-10, 162}, {-10, 142}, {60, 136}, {140, 146}, {200, 140}, {300, 148}, {410, 136}, {410, 162}}),
              flat(hex(0x6A4A7A)));
    Rng r(17);
    for (int i = 0; i < 40; ++i) {
        float x = r.range(0, 400), h = r.range(4, 14), w = r.range(5, 12);
        // The houses reach down to 162, two units below the waterline, and the river painted
        // afterwards covers the overlap so no gap can show.
        c.rect(x, 160 - h, x + w, 162, flat(hex(0x4A3462)));
        if (r.next() > 0.6f) c.glow(x + w / 2, 156 - h / 2, 2.5f, hex(0xFFD080), 0.8f);
    }
    // The river, catching the sun in broken streaks.
    c.rect(-1, 160, 401, 252, vgrad(hex(0xC07A7A), hex(0x4A3A6A), 160, 236));
    for (int i = 0; i < 70; ++i) {
        Rng q(uint32_t(i) + 100);
        float y = q.range(162, 224);
        // Streaks spread out towards the viewer: about 23 units either side of the sun at y = 162
        // and about 110 at y = 224. Length and thickness grow with y too.
        float spread = 20 + (y - 160) * 1.4f;
        float x = 250 + q.range(-spread, spread);
        // The opacity is 0.7 straight below the sun and falls to about 0.2 at the edge of the
        // spread.
        c.ellipse(x, y, q.range(3, 14) * (1 + (y - 160) / 60), 0.7f + (y - 160) / 80, flat(hex(0xFFE0A0)),
                  0.5f * (1 - std::abs(x - 250) / (spread + 1)) + 0.2f);
    }
    // A railway bridge on the right.
    c.rect(270, 118, 410, 124, flat(hex(0x2A2040)));
    for (int i = 0; i < 4; ++i) {
        float x = 280 + float(i) * 38;
        c.rect(x, 124, x + 6, 190, flat(hex(0x2A2040)));
        // Each arch spans from the right side of its pier to the left side of the next, 38 units
        // on. The last one starts at x = 400 and runs off the picture.
        c.stroke(smoothPath({{x + 6, 124}, {x + 22, 140}, {x + 38, 124}}), 1.6f, flat(hex(0x2A2040)));
    }
    // Our bank: a grassy slope in shadow, a path along it, and a few birds going home.
    c.polygon(smoothPath({{-10, 290}, {-10, 222}, {100, 230}, {240, 246}, {410, 236}, {410, 290}}),
              vgrad(hex(0x4A4A3A), hex(0x1E2028), 230, 280));
    c.polygon(smoothPath({{-10, 290}, {-10, 262}, {150, 258}, {300, 266}, {410, 262}, {410, 290}}),
              vgrad(hex(0x8A7A6A), hex(0x4A4048), 258, 280));
    for (int i = 0; i < 90; ++i) {
        Rng g(uint32_t(i) + 300);
        float x = g.range(0, 400), y = g.range(232, 262);
        c.stroke({{x, y}, {x + g.range(-3, 3), y - g.range(4, 10)}}, 0.8f, flat(hex(0x2A3028)), 0.8f);
    }
    for (auto [x, y] : {std::pair{120.0f, 60.0f}, {134.0f, 66.0f}, {146.0f, 58.0f}}) {
        c.stroke(smoothPath({{x - 5, y - 2}, {x, y}, {x + 5, y - 2}}), 1.0f, flat(hex(0x2A2040)));
    }
    // An electric pole with its wires.
    c.rect(54, 40, 58, 236, flat(hex(0x2A2438)));
    c.rect(44, 52, 68, 55, flat(hex(0x2A2438)));
    // Both wires end at the same point on the crossarm, (56, 53), so they look like one line
    // passing the pole; move them along with it.
    c.stroke(smoothPath({{56, 53}, {200, 72}, {410, 60}}), 0.7f, flat(hex(0x2A2438)));
    c.stroke(smoothPath({{-10, 48}, {30, 54}, {56, 53}}), 0.7f, flat(hex(0x2A2438)));
}

void drawForest(Canvas& c) {
    designSpace(c);
    // Dusk in the forest: blue-green depth, a path that leads to a light.
    c.fillAll(vstops({{0, hex(0x0E2A34)}, {120, hex(0x1E4A50)}, {200, hex(0x14302E)}, {280, hex(0x0A1816)}}));
    // The light at x = 210 is the centre of the scene: the trunks are kept away from it below and
    // the path narrows towards it.
    c.glow(210, 150, 160, hex(0x6ACAB0), 0.35f);
    c.glow(210, 150, 40, hex(0xE0FFE8), 0.6f);
    // Three layers of trunks, far ones paler in the haze.
    for (int layer = 0; layer < 3; ++layer) {
        Rng r(uint32_t(layer) * 31 + 5);
        // Layer 0 is the farthest and palest, layer 2 the nearest and darkest. Trunks also get
        // fewer, 9, 7 and 5, and wider from layer to layer.
        Rgb col = mix(hex(0x3A6A68), hex(0x06100E), float(layer) / 2.0f);
        int n = 9 - layer * 2;
        for (int i = 0; i < n; ++i) {
            float x = r.range(-10, 410);
            // Trunks too near the light are pushed 60 units outwards, so the view to it stays
            // open. In layer 0 the limit is 30, so a trunk at x = 200 moves to 140.
            if (std::abs(x - 210) < 30 + float(layer) * 10) x += x < 210 ? -60 : 60;
            float w = 5 + float(layer) * 7 + r.range(0, 6);
            float lean = r.range(-6, 6);
            // The lean shifts only the top, while the foot stays in place and splays by 3 units on
            // each side.
            c.polygon({{x - w / 2 + lean, -5}, {x + w / 2 + lean, -5}, {x + w / 2 + 3, 290}, {x - w / 2 - 3, 290}},
                      flat(col));
        }
        // Mist between the layers, thickest at the height of the light.
        c.haze([](float, float y) { return std::exp(-(y - 172) * (y - 172) / 1800.0f); }, hex(0x5AA09A), 0.1f);
    }
    // The canopy, dark leaves with light breaking through.
    c.fillShape(-1, -1, 401, 80, [](float x, float y) { return fbm(x / 40, y / 30, 4, 9) > 0.35f + y / 140; },
                flat(hex(0x061412)), 1.0f);
    // The path, winding to the light.
    // The path bends left, then back towards the light.
    c.polygon(smoothPath({{100, 290}, {168, 252}, {196, 226}, {194, 206}, {203, 186}, {209, 178}, {214, 178},
                          {214, 188}, {210, 206}, {222, 226}, {256, 252}, {340, 290}}),
              [](float x, float y) {
                  Rgb base = mix(hex(0x4A6A60), hex(0x1A2622), smoothstep(150, 280, y));
                  // Noise is sampled more finely down than across, which stretches the grain
                  // sideways like ground seen at a low angle.
                  return base * (0.85f + 0.3f * fbm(x / 8, y / 4, 3, 17));
              });
    // The far end of the path dissolves in the light.
    c.glow(211, 170, 46, hex(0xBFF8E0), 0.7f);
    // Ferns and grass in front.
    Rng g(77);
    for (int i = 0; i < 160; ++i) {
        float x = g.range(-10, 410), y = g.range(236, 290);
        // Keeps the grass off the path except at the very front. Skipped tufts take no further
        // draws from g, so changing this box rearranges all the tufts that follow.
        if (x > 170 && x < 280 && y < 270) continue;
        float h = g.range(8, 26);
        c.stroke(smoothPath({{x, y}, {x + g.range(-4, 4), y - h * 0.6f}, {x + g.range(-10, 10), y - h}}), 1.0f,
                 flat(mix(hex(0x1A3A30), hex(0x040C0A), g.next())), 0.9f);
    }
    // Fireflies — too late in the year for them.
    motes(c, 26, 55, 30, 90, 380, 250, hex(0xD8FF8A), 1.0f);
}

void drawCinema(Canvas& c) {
    designSpace(c);
    // An old cinema: red plush in the dark, the white screen, the projector's beam.
    c.fillAll(vstops({{0, hex(0x1A0A0E)}, {140, hex(0x2E1216)}, {280, hex(0x120608)}}));
    c.rect(110, 36, 290, 132, vgrad(hex(0xF4F6FF), hex(0xC8D0E8), 36, 132));
    c.glow(200, 84, 190, hex(0x8A98C8), 0.35f);
    c.rect(104, 30, 296, 36, flat(hex(0x0A0406)));
    c.rect(104, 132, 296, 138, flat(hex(0x0A0406)));
    // Curtains drawn aside, in heavy folds.
    for (int side = 0; side < 2; ++side) {
        // The two drapes mirror each other about x = 200, for instance 96 and 304 at y = 150;
        // change their points in pairs.
        std::vector<Pt> drape = side == 0
            ? smoothPath({{-10, -10}, {120, -10}, {112, 60}, {96, 150}, {76, 190}, {-10, 196}})
            : smoothPath({{410, -10}, {280, -10}, {288, 60}, {304, 150}, {324, 190}, {410, 196}});
        c.polygon(drape, [](float x, float y) {
            // The small y term makes the folds slant slightly instead of hanging as straight
            // stripes.
            float fold = 0.5f + 0.5f * std::sin(x * 0.22f + y * 0.01f);
            return mix(hex(0x9A1A2A), hex(0x3A060E), fold * 0.8f);
        });
    }
    c.rect(-1, -1, 401, 14, vgrad(hex(0x6A101A), hex(0x3A060E), 0, 14));
    for (int i = 0; i < 20; ++i) c.ellipse(float(i) * 21 + 10, 14, 10, 6, flat(hex(0x7A1420)));
    // Rows of seats, nearer rows bigger.
    for (int row = 0; row < 5; ++row) {
        // The squared term widens the gaps towards the viewer: rows start at y = 160, 174.2,
        // 196.8, 227.8 and 267.2. Front rows are painted last and overlap those behind.
        float y = 160 + float(row * row) * 4.2f + float(row) * 10;
        float size = 9 + float(row) * 4.2f;
        float rowShade = 0.45f + float(row) * 0.12f;
        // Starts and ends one seat size outside the picture, so that the edges show cut-off seats
        // rather than gaps.
        for (float x = -size; x < 400 + size; x += size * 1.7f) {
            // Odd rows shift by 0.8 of the seat size, about half the 1.7 spacing, so seats stand
            // between those of the row in front.
            float sx = x + (row % 2 ? size * 0.8f : 0);
            c.polygon(smoothLoop({{sx - size * 0.7f, y + size * 1.6f}, {sx - size * 0.75f, y}, {sx, y - size * 0.25f},
                                  {sx + size * 0.75f, y}, {sx + size * 0.7f, y + size * 1.6f}},
                                 4),
                      vgrad(hex(0xA02A36) * rowShade, hex(0x3A0A10) * rowShade, y - size * 0.2f, y + size * 1.6f));
            c.stroke(smoothPath({{sx - size * 0.6f, y + 1}, {sx, y - size * 0.15f}, {sx + size * 0.6f, y + 1}}), 1.0f,
                     flat(hex(0xE08A8A)), 0.25f);
        }
    }
    // The beam from the booth behind us, with dust swimming in it.
    c.polygon({{170, -10}, {230, -10}, {296, 40}, {290, 130}, {110, 130}, {104, 40}}, flat(hex(0xC8D4FF)), 0.07f);
    // A shorter inner beam lies over the wide one, and their faint opacities add up to a brighter
    // core near the top.
    c.polygon({{188, -10}, {212, -10}, {250, 60}, {150, 60}}, flat(hex(0xE8EEFF)), 0.08f);
    motes(c, 50, 91, 110, 0, 290, 140, hex(0xE0E8FF), 0.6f);
    // Emergency light over a side door.
    c.rect(356, 150, 380, 158, flat(hex(0x3AE08A)));
    c.glow(368, 154, 30, hex(0x3AE08A), 0.4f);
}

void drawStarHill(Canvas& c) {
    designSpace(c);
    // A night sky full of stars over the hill above the forest; the Milky Way runs across it.
    c.fillAll(vstops({{0, hex(0x060A24)}, {120, hex(0x142052)}, {190, hex(0x3A2A6A)}, {215, hex(0x6A4A7A)}}));
    c.haze(
        [](float x, float y) {
            // Vertical distance from a slanting line through (200, 40) that reaches y = 130 at the
            // right edge, in units of 60. It lowers the noise value, so the haze thins away from
            // the line.
            float band = std::abs((y - 40) - (x - 200) * 0.45f) / 60.0f;
            // The cut at y = 215 keeps the haze out of the land below the sky.
            return smoothstep(0.3f, 0.75f, fbm(x / 50, y / 50, 5, 3) - band * 0.35f + 0.15f) * (y < 215 ? 1.0f : 0.0f);
        },
        hex(0x8A9AD8), 0.3f);
    for (int i = 0; i < 200; ++i) {
        Rng r(uint32_t(i) + 900);
        float x = r.range(0, 400), y = r.range(0, 200);
        // The same line as in the haze above, without the division; the two must change together.
        // Candidates 50 units or more away are dropped, so fewer than 200 stars may appear.
        float band = std::abs((y - 40) - (x - 200) * 0.45f);
        if (band < 50) c.glow(x, y, 1.2f, hex(0xD8E0FF), 0.6f);
    }
    // Stars reach down to y = 210, below the treetops, so the forest has to be painted after them.
    stars(c, 260, 4, 400, 210, 1.0f);
    // A shooting star.
    c.stroke({{90, 40}, {140, 62}}, 1.0f, flat(hex(0xFFFFFF)), 0.5f);
    c.glow(140, 62, 5, hex(0xFFFFFF), 0.9f);
    // The forest far below, the old cinema's roof with one lit window, and the hill we lie on.
    c.polygon(smoothPath({{-10, 262}, {-10, 206}, {60, 200}, {120, 210}, {200, 202}, {290, 212}, {410, 198}, {410, 262}}),
              flat(hex(0x0E1230)));
    c.polygon({{296, 212}, {312, 198}, {344, 198}, {360, 212}}, flat(hex(0x0A0C22)));
    c.rect(316, 204, 322, 210, flat(hex(0xFFC870)));
    c.glow(319, 207, 10, hex(0xFFB060), 0.6f);
    c.polygon(smoothPath({{-10, 290}, {-10, 236}, {80, 222}, {200, 226}, {300, 240}, {410, 250}, {410, 290}}),
              vgrad(hex(0x142030), hex(0x05080E), 222, 280));
    // A lone tree on the hill.
    c.stroke(smoothPath({{70, 226}, {72, 190}, {66, 168}}), 3.0f, flat(hex(0x05080E)));
    c.stroke(smoothPath({{72, 196}, {86, 180}}), 2.0f, flat(hex(0x05080E)));
    for (int i = 0; i < 12; ++i) {
        Rng r(uint32_t(i) + 500);
        // Crown and trunk share the darkest colour of the hill, so the blobs merge into a single
        // silhouette.
        c.ellipse(68 + r.range(-16, 16), 166 + r.range(-12, 8), r.range(6, 12), r.range(5, 9), flat(hex(0x05080E)));
    }
    Rng g(41);
    for (int i = 0; i < 140; ++i) {
        float x = g.range(-10, 410), y = g.range(230, 282);
        c.stroke({{x, y}, {x + g.range(-3, 3), y - g.range(4, 12)}}, 0.8f, flat(hex(0x1A2A3A)), 0.8f);
    }
}

void drawDream(Canvas& c) {
    designSpace(c);
    // Inside the butterfly's light: blue and white, rays, and butterflies everywhere.
    c.fillAll([](float x, float y) {
        // Weighting the vertical part by 1.6 makes the glow wider than it is tall. The right edge
        // at mid-height gives about 0.77, while the lower corners give about 1.06 and are clamped
        // to full blue.
        float d = std::sqrt((x - 200) * (x - 200) + (y - 130) * (y - 130) * 1.6f) / 260.0f;
        return mix(hex(0xF4FAFF), hex(0x2A4AA8), clamp01(d));
    });
    for (int i = 0; i < 14; ++i) {
        // The rays are spaced evenly, about 0.45 radians apart and 0.1 wide. Their length of 500
        // exceeds the 250 units to the farthest corner, so the ends stay out of sight.
        float a = float(i) / 14 * 2 * kPi + 0.2f;
        float a2 = a + 0.1f;
        c.polygon({{200, 130}, {200 + std::cos(a) * 500, 130 + std::sin(a) * 500},
                   {200 + std::cos(a2) * 500, 130 + std::sin(a2) * 500}},
                  flat(hex(0xFFFFFF)), 0.12f);
    }
    c.stroke(smoothPath({{-10, 230}, {100, 214}, {200, 210}, {300, 214}, {410, 230}}), 1.2f, flat(hex(0xFFFFFF)), 0.4f);
    c.ellipse(200, 250, 220, 28, flat(hex(0xB8D0FF)), 0.25f);
    Rng r(64);
    for (int i = 0; i < 34; ++i) {
        float x = r.range(10, 390), y = r.range(10, 260), s = r.range(3, 9);
        float tilt = r.range(-0.5f, 0.5f);
        Rgb col = mix(hex(0x4A7CF0), hex(0xA8E8FF), r.next());
        float op = r.range(0.5f, 0.95f);
        for (float side : {-1.0f, 1.0f}) {
            // The side factor mirrors the wings, and multiplied by tilt it lowers one while
            // raising the other, so the butterfly seems to bank.
            c.ellipse(x + side * s * 0.8f, y - s * 0.4f + side * tilt * s, s, s * 0.7f, flat(col), op);
            c.ellipse(x + side * s * 0.6f, y + s * 0.6f + side * tilt * s, s * 0.6f, s * 0.45f, flat(col), op);
        }
        // The body is stroked after both wing pairs to cover the place where they meet.
        c.stroke({{x, y - s * 0.6f}, {x, y + s * 0.7f}}, 0.8f, flat(hex(0x1A2A70)), op);
        c.glow(x, y, s * 3, hex(0xBFE8FF), 0.2f);
    }
    motes(c, 70, 12, 0, 0, 400, 280, hex(0xFFFFFF), 0.7f);
    c.glow(200, 130, 120, hex(0xFFFFFF), 0.35f);
}

// Works on the canvas pixels directly and scales from 634 x 436 itself, independent of
// designSpace. It reads what is already there, so a second call would darken the area again.
void calmCreditArea(Canvas& c) {
    // The staff roll prints at about x 273 ... 600, y 320 ... 400 of 634 x 436.
    float fx = float(c.w) / 634.0f, fy = float(c.h) / 436.0f;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Multiplying the two ramps confines the effect to the lower right: it is zero left of
            // x = 230 or above y = 270 and full beyond x = 300 and y = 320, with no hard edge
            // between.
            float k = smoothstep(230 * fx, 300 * fx, float(x)) * smoothstep(270 * fy, 320 * fy, float(y));
            Rgb& p = c.at(x, y);
            // Even at full strength 38 percent of the picture's own colour remains, so the scene
            // still shows behind the credits.
            Rgb calm = mix(p, hex(0x10141C), 0.62f);
            p = mix(p, calm, k);
        }
}

}  // namespace demo
