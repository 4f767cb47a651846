// The opening's pictures: the title animation, the night picture, its figure and lettering; and the CG.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace demo {

namespace {

constexpr float kPi = 3.14159265f;
const std::u16string kMincho = u"ＭＳ 明朝";

// One wing of the emblem, for the right side; the left is mirrored about x = cx.
std::vector<Pt> emblemWing(float cx, float cy, float open, bool upper) {
    std::vector<Pt> pts = upper
        ? std::vector<Pt>{{0, 0}, {18, -30}, {52, -62}, {86, -64}, {92, -36}, {70, -8}, {30, 4}}
        : std::vector<Pt>{{0, 4}, {34, 10}, {64, 26}, {70, 56}, {44, 66}, {16, 36}};
    // open scales x alone, so the wing unfolds sideways from the line x = cx at its full height.
    // With open = 0.5 the tip 92 out stands at 46; with 0 the shape is a line without area.
    for (Pt& p : pts) p = {cx + p.x * open, cy + p.y};
    return smoothLoop(pts, 6);
}

std::vector<Pt> mirrored(const std::vector<Pt>& pts, float cx) {
    std::vector<Pt> out;
    // A point at 409 with cx = 317 lands at 2 * 317 - 409 = 225. The order of the points is kept,
    // so the mirrored loop runs the other way round.
    for (const Pt& p : pts) out.push_back({2 * cx - p.x, p.y});
    return out;
}

}  // namespace

// A frame is painted from its number alone, so frames can be drawn in any order. The ring starts
// at frame 2, the butterfly at 3, the sparkles at 5, the letters at 7, the kana at 12 and the
// subtitle at 13, which is the first frame with everything in place.
Canvas drawTitleFrame(int frame) {
    Canvas c(634, 436);
    const float cx = 317, cy = 168;
    float k = float(frame);
    c.fillAll([&](float x, float y) {
        // The farthest corner is about 415 pixels from the centre, so 420 lets the gradient run
        // almost to its end inside the canvas.
        float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 420.0f;
        return mix(hex(0x121A44), hex(0x000002), clamp01(d));
    });
    // A point of light that grows into a ring...
    float ringSweep = std::min(1.0f, k / 6.0f);
    c.glow(cx, cy, 30 + 14 * k, hex(0x4A6AE0), std::min(1.0f, 0.2f + k * 0.06f));
    if (frame <= 2) c.glow(cx, cy, 12, hex(0xFFFFFF), 1.0f);
    std::vector<Pt> ring;
    for (int i = 0; i <= 96; ++i) {
        // The angle begins at -90 degrees, the top, and grows clockwise because y points down. At
        // frame 2 ringSweep is 1/3, a 120 degree arc; from frame 6 it is 1 and the 97th point
        // falls on the first, closing the ring.
        float a = -kPi / 2 + 2 * kPi * ringSweep * float(i) / 96.0f;
        ring.push_back({cx + 96 * std::cos(a), cy + 96 * std::sin(a)});
    }
    if (frame >= 2) {
        c.stroke(ring, 2.2f, flat(hex(0xC8D8FF)), 0.9f);
        c.glow(ring.back().x, ring.back().y, 14, hex(0xFFFFFF), frame < 7 ? 1.0f : 0.4f);
    }
    // ...while a butterfly opens inside it...
    float open = smoothstep(2, 9, k);
    if (frame >= 3) {
        Paint wing = [&](float x, float y) {
            float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 90.0f;
            return mix(hex(0x2A52E0), hex(0xC4F4FF), clamp01(d));
        };
        for (bool upper : {true, false}) {
            auto w = emblemWing(cx, cy, open, upper);
            c.polygon(w, wing, 0.95f);
            c.polygon(mirrored(w, cx), wing, 0.95f);
        }
        c.ellipse(cx, cy + 4, 3.5f, 26, vgrad(hex(0xFFF2C0), hex(0x8A6A30), cy - 20, cy + 30));
        c.stroke(smoothPath({{cx - 1, cy - 20}, {cx - 8, cy - 36}, {cx - 14, cy - 40}}), 1.2f, flat(hex(0xE8D8A0)));
        c.stroke(smoothPath({{cx + 1, cy - 20}, {cx + 8, cy - 36}, {cx + 14, cy - 40}}), 1.2f, flat(hex(0xE8D8A0)));
        c.glow(cx, cy, 120, hex(0x6A9AFF), 0.25f * open);
    }
    // ...scattering sparkles...
    if (frame >= 5) {
        // The seed is fixed and set anew in each frame, so a sparkle keeps its angle and reach and
        // merely moves outward, a sixth of the way at frame 5 and the full distance from frame 10.
        // An extra draw made in some frames and not in others would make the sparkles jump about.
        Rng r(99);
        for (int i = 0; i < 40; ++i) {
            float a = r.range(0, 2 * kPi), d = r.range(60, 220) * std::min(1.0f, (k - 4) / 6.0f);
            float x = cx + std::cos(a) * d * 1.3f, y = cy + std::sin(a) * d * 0.8f;
            c.glow(x, y, r.range(2, 5), hex(0xCFE4FF), r.range(0.4f, 1.0f));
        }
    }
    // ...and the name is written, one letter per frame.
    const std::u16string name = u"MORVANE";
    float letterW = 46, startX = cx - letterW * float(name.size()) / 2 + 6;
    for (size_t i = 0; i < name.size(); ++i) {
        // Letter i appears at frame 7 + i, so M comes at 7 and the last E at 13. Each letter is
        // centred in a cell 46 wide, which keeps its place fixed while others are added.
        if (frame < 7 + int(i)) break;
        std::u16string one(1, name[i]);
        float w = c.textWidth(one, kMincho, 46, true);
        float x = startX + letterW * float(i) + (letterW - w) / 2;
        c.text(x, 282, one, kMincho, 46, true, flat(hex(0x4A7AFF)), 1.0f, 6, true);
        c.text(x, 282, one, kMincho, 46, true, vgrad(hex(0xFFFFFF), hex(0xB8CCFF), 282, 330));
    }
    if (frame >= 12) {
        float op = frame == 12 ? 0.5f : 1.0f;
        std::u16string kana = u"モルヴァーヌ";
        float w = c.textWidth(kana, kMincho, 24, false);
        c.text(cx - w / 2, 346, kana, kMincho, 24, false, flat(hex(0xD8E4FF)), op);
        c.rect(cx - 150, 340, cx + 150, 341, flat(hex(0x8AA4E8)), 0.6f * op);
    }
    if (frame >= 13) {
        std::u16string sub = u"― a digital comic ―";
        float w = c.textWidth(sub, kMincho, 15, false);
        c.text(cx - w / 2, 384, sub, kMincho, 15, false, flat(hex(0x8A9CCC)));
    }
    return c;
}

Canvas drawOpeningPicture() {
    Canvas c(634, 436);
    c.fillAll(vstops({{0, hex(0x070A26)}, {200, hex(0x1E2460)}, {320, hex(0x5A4288)}, {370, hex(0x9A6A94)}}));
    // The Milky Way, a soft band from the upper left.
    c.haze(
        [](float x, float y) {
            // band measures the vertical distance from a sloping line in units of 90 pixels; at x
            // = 300 the line is at y = 110. On it the noise gains 0.12, and 90 pixels away it
            // loses 0.18, so the haze thins out.
            float band = std::abs(y - 40 - (x - 100) * 0.35f) / 90.0f;
            return smoothstep(0.3f, 0.8f, fbm(x / 70, y / 60, 5, 21) - band * 0.3f + 0.12f);
        },
        hex(0x9AA8E8), 0.3f);
    stars(c, 420, 8, 634, 340, 1.0f);
    // A huge moon low over the hill.
    const float mx = 470, my = 250, mr = 80;
    c.glow(mx, my, 300, hex(0x8A8AD0), 0.35f);
    c.glow(mx, my, 140, hex(0xFFF0D0), 0.35f);
    c.ellipse(mx, my, mr, mr, [&](float x, float y) {
        float n = fbm(x / 26, y / 26, 4, 5);
        float edge = std::sqrt((x - mx) * (x - mx) + (y - my) * (y - my)) / mr;
        Rgb base = mix(hex(0xFFF8E4), hex(0xE6D8B8), smoothstep(0.45f, 0.7f, n));
        return mix(base, hex(0xF2D8B0), edge * edge * 0.5f);
    });
    // Distant mountains and the forest's edge, in mist.
    c.polygon(smoothPath({{-10, 360}, {-10, 318}, {90, 296}, {180, 318}, {260, 300}, {360, 326}, {450, 312},
                          {560, 330}, {644, 314}, {644, 360}}),
              flat(hex(0x3A2E6A)));
    // The mist goes over the mountains but before the trees, so the trees stay dark against it.
    c.rect(-1, 320, 635, 370, vgrad(hex(0x8A72A8), hex(0x8A72A8), 320, 370), 0.18f);
    Rng r(5);
    for (float x = -10; x < 650; x += r.range(6, 12)) {
        float h = r.range(18, 40), y = 372 - r.range(0, 8);
        c.polygon({{x - h * 0.25f, y}, {x, y - h}, {x + h * 0.25f, y}}, flat(hex(0x120E2A)));
    }
    c.rect(-1, 366, 635, 437, flat(hex(0x120E2A)));
    // The hill where she stands, and its grass against the sky.
    c.polygon(smoothPath({{300, 440}, {340, 420}, {420, 384}, {470, 372}, {530, 378}, {600, 394}, {644, 404},
                          {644, 440}}),
              flat(hex(0x0A0818)));
    Rng g(13);
    for (int i = 0; i < 220; ++i) {
        float x = g.range(330, 640);
        // Two parabolas meet at the crest, x = 470 and y = 372; drawOpeningFigure() sets its feet
        // at 373 on the same spot.
        float top = x < 470 ? 372 + (470 - x) * (470 - x) / 1100.0f : 372 + (x - 470) * (x - 470) / 900.0f;
        float y = top + g.range(0, 6);
        c.stroke({{x, y}, {x + g.range(-4, 4), y - g.range(4, 12)}}, 0.9f, flat(hex(0x0A0818)));
    }
    // Blue butterflies of light around the hill, and a few motes rising.
    Rng b(31);
    for (int i = 0; i < 14; ++i) {
        float x = b.range(340, 620), y = b.range(200, 360), s = b.range(2.5f, 5);
        c.glow(x, y, s * 5, hex(0x6AA8FF), 0.35f);
        c.ellipse(x - s * 0.7f, y, s, s * 0.7f, flat(hex(0xA8D8FF)), 0.9f);
        c.ellipse(x + s * 0.7f, y, s, s * 0.7f, flat(hex(0xA8D8FF)), 0.9f);
    }
    motes(c, 40, 77, 0, 200, 634, 400, hex(0xC8D8FF), 0.7f);
    return c;
}

Canvas drawOpeningFigure() {
    // The butterfly girl on the hilltop, seen against the moon, her hair and dress in the wind.
    Canvas c(634, 436, {}, true);
    // The canvas has the size of the opening picture and uses its coordinates: 470 is the middle
    // of the moon and of the hilltop, so the two can be laid over each other without an offset.
    const float x = 470, feet = 373;
    Paint wing = [&](float px, float py) {
        float d = std::sqrt((px - x) * (px - x) + (py - 272) * (py - 272)) / 70.0f;
        return mix(hex(0x1A2A78), hex(0x7AC8FF), clamp01(d));
    };
    std::vector<Pt> upperR = smoothLoop({{x + 2, 272}, {x + 20, 236}, {x + 52, 214}, {x + 66, 226}, {x + 50, 262}, {x + 16, 284}});
    std::vector<Pt> lowerR = smoothLoop({{x + 2, 280}, {x + 30, 290}, {x + 44, 318}, {x + 26, 324}, {x + 8, 300}});
    for (const auto& w : {upperR, lowerR}) {
        c.polygon(w, wing);
        std::vector<Pt> l;
        // The extra -4 puts the mirror line at x - 2. A wing tip at 536 lands on 400, and the
        // roots, at x + 2 and x - 6, stay on both sides of that line.
        for (const Pt& p : w) l.push_back({2 * x - p.x - 4, p.y});
        c.polygon(l, wing);
    }
    Rgb body = hex(0x0C1030);
    // Hair streaming to the right.
    c.polygon(smoothLoop({{x - 9, 232}, {x + 6, 226}, {x + 24, 244}, {x + 44, 262}, {x + 30, 264}, {x + 10, 258}, {x - 6, 250}}),
              flat(body));
    c.circle(x, 238, 11, flat(body));
    c.rect(x - 3, 246, x + 3, 256, flat(body));
    // Dress, flaring in the wind, and legs.
    c.polygon(smoothLoop({{x - 10, 254}, {x + 10, 254}, {x + 14, 290}, {x + 34, 340}, {x + 8, 346}, {x - 20, 342}, {x - 14, 290}}),
              flat(body));
    c.stroke({{x - 5, 344}, {x - 6, feet}}, 3.2f, flat(body));
    c.stroke({{x + 5, 344}, {x + 7, feet}}, 3.2f, flat(body));
    c.stroke(smoothPath({{x - 10, 258}, {x - 18, 290}, {x - 22, 316}}), 3.0f, flat(body));
    c.stroke(smoothPath({{x + 10, 258}, {x + 20, 286}, {x + 30, 300}}), 3.0f, flat(body));
    // Moonlight on her rim: the pixels at the edge of the figure glow pale blue.
    std::vector<float> a = c.alpha;
    for (int yy = 1; yy < c.h - 1; ++yy)
        for (int xx = 1; xx < c.w - 1; ++xx) {
            size_t i = size_t(yy) * size_t(c.w) + size_t(xx);
            if (a[i] < 0.5f) continue;
            // Of the 25 pixels in the 5 by 5 square, those outside the figure are counted, and 8
            // or more give the full rim colour. Along a straight edge the outermost pixel counts
            // 10, the next one in 5, a mix of 0.625, and the third none.
            int outside = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    int nx = std::clamp(xx + dx, 0, c.w - 1), ny = std::clamp(yy + dy, 0, c.h - 1);
                    if (a[size_t(ny) * size_t(c.w) + size_t(nx)] < 0.5f) ++outside;
                }
            if (outside) c.px[i] = mix(c.px[i], hex(0xD8E8FF), std::min(1.0f, float(outside) / 8.0f));
        }
    return c;
}

Canvas drawTitleLettering() {
    Canvas c(634, 436, {}, true);
    const std::u16string title = u"モルヴァーヌ";
    const std::u16string latin = u"Morvane";
    const std::u16string sub = u"― 星屑座の青い蝶 ―";
    Paint gold = vgrad(hex(0xFFF8E0), hex(0xE8B458), 40, 116);
    Paint navy = flat(hex(0x0A0E2C));
    // The navy copy goes down first, so the coloured letters drawn at the same place stay on top;
    // the other two lines do the same. The gold gradient is tied to canvas rows 40 to 116 and has
    // to be moved along with the title.
    c.text(40, 36, title, kMincho, 76, true, navy, 3.0f, 2.5f);
    c.text(40, 36, title, kMincho, 76, true, gold);
    c.text(52, 128, latin, kMincho, 40, true, navy, 3.0f, 2.0f);
    c.text(52, 128, latin, kMincho, 40, true, vgrad(hex(0xE8F0FF), hex(0xA8BCEC), 128, 170));
    c.text(56, 186, sub, kMincho, 20, false, navy, 3.0f, 1.5f);
    c.text(56, 186, sub, kMincho, 20, false, flat(hex(0xDCE4FF)));
    return c;
}

Canvas drawBrooch() {
    Canvas c(120, 120);
    c.fillAll([](float x, float y) {
        float d = std::sqrt((x - 60) * (x - 60) + (y - 60) * (y - 60)) / 90.0f;
        return mix(hex(0x3A2A5A), hex(0x0E0A1A), clamp01(d)) * (0.9f + 0.1f * fbm(x / 6, y / 6, 2, 3));
    });
    Paint glass = [](float x, float y) {
        float d = std::sqrt((x - 60) * (x - 60) + (y - 62) * (y - 62)) / 50.0f;
        return mix(hex(0x1A3AC0), hex(0x9AE8FF), clamp01(d));
    };
    // side flips the offsets about x = 60: the upper tip, 48 out, lands on 108 or on 12.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<Pt> up = smoothLoop({{60, 60}, {60 + side * 14, 34}, {60 + side * 42, 24}, {60 + side * 48, 44},
                                         {60 + side * 30, 64}});
        std::vector<Pt> low = smoothLoop({{60, 64}, {60 + side * 30, 70}, {60 + side * 36, 92}, {60 + side * 16, 94}});
        for (const auto& w : {up, low}) {
            // polygon() gets the open loop, while the stroke needs the first point repeated to
            // draw the last side.
            std::vector<Pt> rim = w;
            rim.push_back(w.front());
            c.polygon(w, glass);
            c.stroke(rim, 2.0f, flat(hex(0xD8DCE8)));
        }
        c.ellipse(60 + side * 26, 40, 5, 3, flat(hex(0xFFFFFF)), 0.8f);
    }
    c.ellipse(60, 64, 4, 20, vgrad(hex(0xFFF0B0), hex(0xA8782A), 44, 84));
    c.glow(60, 60, 56, hex(0x6AAAFF), 0.25f);
    return c;
}

}  // namespace demo
