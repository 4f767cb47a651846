// The three characters, drawn as simple cel-shaded bust-ups. Expressions change only inside the face, so
// every expression of one character has the same silhouette and can be drawn over another in place.
#include <cmath>

#include "pictures.h"

namespace demo {

namespace {

// What sets the characters apart for the shared drawing steps; clothes and hair ornaments are
// chosen by Who instead.
struct Look {
    Rgb hair, hairDark, hairLight;
    Rgb eye, eyeDark;
    Rgb skin = hex(0xFCE6D6), skinShade = hex(0xF0C3AE);
    bool longHair = false;
    bool glasses = false;
    bool wings = false;
};

// A Who without a case here would get black hair and eyes on the default skin, since the other
// colours start at zero.
Look lookOf(Who who) {
    Look l;
    switch (who) {
    case Who::Saya:
        l.hair = hex(0x8A5A3C);
        l.hairDark = hex(0x5A3424);
        l.hairLight = hex(0xC89868);
        l.eye = hex(0xB07840);
        l.eyeDark = hex(0x4A2A18);
        break;
    case Who::Doctor:
        l.hair = hex(0x3A3050);
        l.hairDark = hex(0x1E1830);
        l.hairLight = hex(0x7A6A9A);
        l.eye = hex(0x6A5A9A);
        l.eyeDark = hex(0x241C3A);
        l.longHair = true;
        l.glasses = true;
        break;
    case Who::Morvane:
        l.hair = hex(0xB8D0F0);
        l.hairDark = hex(0x6A86C0);
        l.hairLight = hex(0xF2F8FF);
        l.eye = hex(0x9A70E0);
        l.eyeDark = hex(0x3A2070);
        l.skin = hex(0xFBF0F0);
        l.skinShade = hex(0xE8CFD8);
        l.longHair = true;
        l.wings = true;
        break;
    }
    return l;
}

// Reflects about x = 90, the middle of the 180-wide canvas, so 84 becomes 96. The reversed order
// keeps the winding of the outline. A change of the canvas width must be matched here.
std::vector<Pt> mirror(const std::vector<Pt>& pts) {
    std::vector<Pt> out;
    for (auto it = pts.rbegin(); it != pts.rend(); ++it) out.push_back({180 - it->x, it->y});
    return out;
}

void drawWings(Canvas& c) {
    // Two pairs of butterfly wings behind the shoulders, blue fading to pale cyan at the tips.
    std::vector<Pt> upper = smoothLoop({{84, 150}, {60, 96}, {26, 40}, {4, 34}, {2, 70}, {10, 122}, {40, 160}});
    std::vector<Pt> lower = smoothLoop({{84, 164}, {52, 176}, {22, 214}, {18, 252}, {44, 250}, {70, 214}});
    // The colour depends on the distance from (90, 150), between the shoulders, and is fully pale
    // from 100 units outwards (100 / 110 * 1.1 = 1).
    Paint wingPaint = [](float x, float y) {
        float d = std::sqrt((x - 90) * (x - 90) + (y - 150) * (y - 150)) / 110.0f;
        return mix(hex(0x2A4EC8), hex(0xBFF4FF), clamp01(d * 1.1f));
    };
    for (const auto& w : {upper, lower}) {
        c.polygon(w, wingPaint);
        c.polygon(mirror(w), [&](float x, float y) { return wingPaint(180 - x, y); });
    }
    // Veins and pale spots.
    auto vein = [&](std::vector<Pt> v) {
        c.stroke(smoothPath(v), 1.2f, flat(hex(0x1A2A78)), 0.7f);
        c.stroke(smoothPath(mirror(v)), 1.2f, flat(hex(0x1A2A78)), 0.7f);
    };
    vein({{84, 150}, {50, 100}, {12, 48}});
    vein({{84, 150}, {40, 120}, {6, 96}});
    vein({{84, 164}, {46, 200}, {26, 240}});
    for (auto [x, y, r] : {std::tuple{18.0f, 60.0f, 5.0f}, {30.0f, 84.0f, 3.5f}, {12.0f, 100.0f, 3.0f}, {36.0f, 226.0f, 4.0f}}) {
        c.circle(x, y, r, flat(hex(0xF4FCFF)), 0.9f);
        c.circle(180 - x, y, r, flat(hex(0xF4FCFF)), 0.9f);
    }
}

// Both outlines rise between two hanging ends: long hair reaches 262 at the sides and 196 in the
// middle. The gradient runs to 250 for either length, so short hair, ending near 168, gets about
// 63 percent of the way to the dark colour.
void drawBackHair(Canvas& c, const Look& l) {
    std::vector<Pt> back = l.longHair
        ? smoothLoop({{90, 22}, {136, 40}, {150, 96}, {154, 170}, {150, 250}, {130, 262}, {118, 196}, {62, 196},
                      {50, 262}, {30, 250}, {26, 170}, {30, 96}, {44, 40}})
        : smoothLoop({{90, 22}, {136, 40}, {148, 92}, {150, 140}, {140, 168}, {122, 160}, {58, 160}, {40, 168},
                      {30, 140}, {32, 92}, {44, 40}});
    c.polygon(back, vgrad(l.hair, l.hairDark, 30, 250));
}

// The torso outline is common to all characters and runs to y = 276, the lower border of the
// canvas, so the figure is cut there and not rounded off. Within each branch later shapes cover
// earlier ones, so the order of the calls is the layering of the clothes.
void drawBody(Canvas& c, Who who, const Look& l) {
    std::vector<Pt> torso = smoothLoop({{90, 150}, {122, 154}, {148, 170}, {162, 204}, {170, 276}, {10, 276},
                                        {18, 204}, {32, 170}, {58, 154}},
                                       6);
    if (who == Who::Saya) {
        c.polygon(torso, vgrad(hex(0xFAFAFD), hex(0xDCDDE8), 150, 276));
        // Sailor collar with its white stripe, and the red scarf.
        std::vector<Pt> collar = {{60, 154}, {34, 170}, {26, 200}, {70, 204}, {90, 240}, {110, 204},
                                  {154, 200}, {146, 170}, {120, 154}, {106, 160}, {90, 186}, {74, 160}};
        // Passed as raw points, unlike the torso, to keep the collar's corners sharp.
        c.polygon(collar, vgrad(hex(0x2E3A6E), hex(0x1C2448), 150, 240));
        c.stroke({{28, 194}, {70, 198}, {90, 232}, {110, 198}, {152, 194}}, 2.2f, flat(hex(0xF2F2F8)));
        c.polygon({{90, 230}, {66, 222}, {70, 244}}, flat(hex(0xD8384A)));
        c.polygon({{90, 230}, {114, 222}, {110, 244}}, flat(hex(0xD8384A)));
        c.polygon({{86, 234}, {76, 276}, {90, 268}}, flat(hex(0xC02A3C)));
        c.polygon({{94, 234}, {104, 276}, {90, 268}}, flat(hex(0xC02A3C)));
        // The knot comes after the two loops and two tails and hides the place where their points
        // meet.
        c.ellipse(90, 232, 6, 5, flat(hex(0xE44A5A)));
    } else if (who == Who::Doctor) {
        // A white coat open over a dark turtleneck.
        c.polygon(torso, vgrad(hex(0xF6F7FA), hex(0xD6D9E2), 150, 276));
        c.polygon({{74, 152}, {106, 152}, {114, 276}, {66, 276}}, vgrad(hex(0x4A4060), hex(0x2E2840), 150, 276));
        c.rect(78, 140, 102, 160, flat(hex(0x4A4060)));
        c.stroke({{74, 156}, {62, 210}, {60, 276}}, 2.0f, flat(hex(0xB8BCC8)));
        c.stroke({{106, 156}, {118, 210}, {120, 276}}, 2.0f, flat(hex(0xB8BCC8)));
        c.polygon({{74, 156}, {56, 186}, {66, 214}}, flat(hex(0xE8EAF0)));
        c.polygon({{106, 156}, {124, 186}, {114, 214}}, flat(hex(0xE8EAF0)));
        c.rect(130, 224, 156, 228, flat(hex(0xB8BCC8)));   // breast pocket
        c.rect(138, 212, 141, 228, flat(hex(0x3060C0)));   // a pen in it
        c.rect(26, 230, 54, 240, flat(hex(0xF0F0F0)));     // name tag
        c.rect(28, 232, 52, 234, flat(hex(0xC04040)));
    } else {
        // A pale, softly shining dress with a blue gem at the collar.
        c.polygon(torso, vgrad(hex(0xF4F0FF), hex(0xB8C4F4), 150, 276));
        // Bare skin above the neckline, limited to the torso so that the shoulders keep their
        // outline.
        c.polygonWhere(torso, [](float, float y) { return y < 176; }, flat(hex(0xFBF0F0)));
        c.stroke(smoothPath({{34, 176}, {90, 190}, {146, 176}}), 2.4f, flat(hex(0x8EA8F0)));
        c.ellipse(90, 196, 6, 7, vgrad(hex(0x80E0FF), hex(0x2040C0), 190, 203));
        c.circle(88, 193, 1.8f, flat(hex(0xFFFFFF)));
        // The folds spread away from the middle: the one at 50 ends at 44, the one at 130 at 136.
        for (float x : {50.0f, 72.0f, 108.0f, 130.0f})
            c.stroke(smoothPath({{x, 200}, {x + (x < 90 ? -6 : 6), 276}}), 1.2f, flat(hex(0xA4B4EC)), 0.8f);
    }
    // Neck, with the chin's shadow on it.
    c.rect(80, 126, 100, 158, vgrad(l.skinShade, l.skin, 128, 150));
    // The neck has just covered most of the turtleneck's collar, so the collar is drawn again over
    // its lower part.
    if (who == Who::Doctor) c.rect(78, 144, 102, 160, vgrad(hex(0x564A70), hex(0x3A3250), 144, 160));
}

// Built once and shared by the skin and the fringe's shadow, so both follow exactly the same edge.
const std::vector<Pt>& facePolygon() {
    static const std::vector<Pt> face =
        smoothLoop({{52, 80}, {54, 106}, {64, 126}, {80, 137}, {90, 140}, {100, 137}, {116, 126}, {126, 106},
                    {128, 80}, {122, 54}, {90, 42}, {58, 54}});
    return face;
}

// Works from back to front, with the ears first so that the face covers their inner halves. What
// depends on the expression stays well inside the face outline, which keeps the silhouette the
// same for all of them.
void drawFace(Canvas& c, const Look& l, Face face) {
    const auto& fp = facePolygon();
    c.ellipse(53, 102, 6, 9, flat(l.skinShade));
    c.ellipse(127, 102, 6, 9, flat(l.skinShade));
    c.polygon(fp, [&](float x, float y) {
        // Shade grows from the middle to the right and again towards the chin. At (110, 130) it is
        // 0.5 * 0.35 + 0.5 * 0.3 = 0.325 of the way to the shade colour.
        float side = clamp01((x - 90) / 40.0f);
        return mix(l.skin, l.skinShade, side * 0.35f + smoothstep(120, 140, y) * 0.3f);
    });
    // Shadow under the fringe.
    c.polygonWhere(fp, [](float x, float y) { return y < 96 + 4 * std::sin(x * 0.4f); }, flat(l.skinShade), 0.8f);
    c.stroke(smoothPath({{58, 116}, {70, 132}, {90, 140}, {110, 132}, {122, 116}}), 1.1f, flat(hex(0xC08A78)), 0.7f);

    for (float ex : {74.0f, 106.0f}) {
        // Points away from the nose, so one set of offsets serves both eyes: 10 * dir is 64 for
        // the eye at 74 and 116 for the one at 106.
        float dir = ex < 90 ? -1.0f : 1.0f;
        // Smiling eyes are closed: one upward arc replaces the white, iris, pupil and lids.
        if (face == Face::Smile) {
            c.stroke(smoothPath({{ex - 8, 101}, {ex, 94}, {ex + 8, 101}}), 2.6f, flat(l.eyeDark));
            continue;
        }
        // Surprise makes the eye taller and, below, the pupil smaller. The lids are placed from
        // ry, so they follow.
        float ry = face == Face::Surprised ? 10.5f : 8.5f;
        c.ellipse(ex, 99, 8.5f, ry, flat(hex(0xFDFDFE)));
        // Centred one unit lower and one unit shorter than the white, so both end at the same
        // lower edge, 99 + ry, while white shows above the iris.
        c.ellipse(ex, 100, 6.2f, ry - 1, vgrad(l.eyeDark, l.eye, 92, 108));
        c.ellipse(ex, 100, face == Face::Surprised ? 2.0f : 3.0f, face == Face::Surprised ? 2.6f : 4.0f,
                  flat(l.eyeDark * 0.6f));
        // These offsets are not multiplied by dir: the light falls from the same side on both
        // eyes.
        c.circle(ex - 2.6f, 96, 2.1f, flat(hex(0xFFFFFF)));
        c.circle(ex + 2.4f, 103, 1.0f, flat(hex(0xFFFFFF)), 0.8f);
        float top = 99 - ry;
        // Upper lid: highest a little towards the nose, drooping softly outwards.
        c.stroke(smoothPath({{ex - 9 * dir, top + 3}, {ex - 1 * dir, top - 0.5f}, {ex + 10 * dir, top + 4}}), 2.8f,
                 flat(l.hairDark * 0.6f));
        c.stroke({{ex + 10 * dir, top + 4}, {ex + 12.5f * dir, top + 3}}, 1.6f, flat(l.hairDark * 0.6f));
        c.stroke(smoothPath({{ex - 6, 99 + ry}, {ex, 99 + ry + 0.8f}, {ex + 6, 99 + ry}}), 0.9f,
                 flat(hex(0xC08A78)), 0.6f);
    }
    // Blush, nose, mouth.
    c.ellipse(68, 114, 8, 3.5f, flat(hex(0xF49A9A)), face == Face::Smile ? 0.45f : 0.3f);
    c.ellipse(112, 114, 8, 3.5f, flat(hex(0xF49A9A)), face == Face::Smile ? 0.45f : 0.3f);
    c.stroke({{90, 110}, {89, 113}}, 1.2f, flat(hex(0xD09A88)));
    switch (face) {
    case Face::Calm:
        c.stroke(smoothPath({{85, 123}, {90, 124.5f}, {95, 123}}), 1.6f, flat(hex(0xB05050)));
        break;
    case Face::Smile:
        c.polygon(smoothLoop({{82, 120}, {98, 120}, {94, 127}, {90, 128.5f}, {86, 127}}, 4), flat(hex(0xA83444)));
        c.ellipse(90, 126, 4, 1.8f, flat(hex(0xF08A94)));
        break;
    case Face::Surprised:
        c.ellipse(90, 124, 3.5f, 4.5f, flat(hex(0x9A3040)));
        break;
    }
}

// Comes after the face, so the fringe and side locks lie over the forehead and cheeks.
void drawFrontHair(Canvas& c, const Look& l, Face face) {
    // The fringe: a smooth crown and a jagged lower edge.
    std::vector<Pt> fringe = smoothPath({{46, 92}, {46, 62}, {58, 40}, {90, 27}, {122, 40}, {134, 62}, {134, 92}});
    // Continues from the crown's right end at (134, 92) and runs back to the left, where the
    // polygon closes at (46, 92). The points are appended unsmoothed to keep the tips sharp.
    for (Pt p : std::vector<Pt>{{126, 92}, {118, 76}, {112, 90}, {104, 72}, {97, 88}, {90, 70}, {83, 88},
                                {76, 72}, {68, 90}, {62, 76}, {54, 92}})
        fringe.push_back(p);
    Paint hairPaint = vgrad(l.hair, mix(l.hair, l.hairDark, 0.4f), 30, 100);
    c.polygon(fringe, hairPaint);
    // The side locks end at 200 for long hair and 150 for short; the gradient ends with them, so
    // both reach the dark colour at the tip.
    float lockEnd = l.longHair ? 200 : 150;
    std::vector<Pt> lock = smoothLoop({{48, 60}, {42, 100}, {42, lockEnd - 10}, {50, lockEnd}, {58, lockEnd - 30},
                                       {56, 100}, {58, 70}});
    c.polygon(lock, vgrad(l.hair, l.hairDark, 60, lockEnd));
    c.polygon(mirror(lock), vgrad(l.hair, l.hairDark, 60, lockEnd));
    // Strands and the ring of light on the crown.
    for (auto [x0, x1] : {std::pair{70.0f, 68.0f}, {84.0f, 83.0f}, {98.0f, 97.0f}, {110.0f, 112.0f}})
        c.stroke(smoothPath({{x0 + 4, 40}, {x0, 62}, {x1, 84}}), 1.0f, flat(l.hairDark), 0.5f);
    c.stroke(smoothPath({{60, 54}, {76, 46}, {90, 44}, {104, 46}, {120, 54}}), 4.0f, flat(l.hairLight), 0.55f);
    // Eyebrows show through the fringe.
    float browY = face == Face::Surprised ? 79 : 83;
    for (float ex : {74.0f, 106.0f}) {
        float dir = ex < 90 ? -1.0f : 1.0f;
        c.stroke(smoothPath({{ex - 7 * dir, browY}, {ex, browY - 1}, {ex + 8 * dir, browY + 2}}), 1.6f,
                 flat(l.hairDark), 0.75f);
    }
}

}  // namespace

// Paints from back to front on a transparent canvas, so a later step covers an earlier one;
// ornaments and glasses must follow the front hair. The coordinates in all the steps assume this
// 180 x 276 size at scale 1.
Canvas drawCharacter(Who who, Face face) {
    Look l = lookOf(who);
    Canvas c(180, 276, {}, true);
    if (l.wings) drawWings(c);
    drawBackHair(c, l);
    drawBody(c, who, l);
    drawFace(c, l, face);
    drawFrontHair(c, l, face);
    if (who == Who::Saya) {
        // A little star-shaped hair clip.
        std::vector<Pt> star;
        // Ten points 36 degrees apart alternate between tips at 7.5 and notches at 3.2. The start
        // at -90 degrees puts the first tip straight up, at (122, 48.5), because y grows
        // downwards.
        for (int i = 0; i < 10; ++i) {
            float a = float(i) * 3.14159265f / 5 - 1.5708f;
            float r = i % 2 ? 3.2f : 7.5f;
            star.push_back({122 + r * std::cos(a), 56 + r * std::sin(a)});
        }
        c.polygon(star, vgrad(hex(0xFFF2A0), hex(0xF0B030), 48, 64));
    }
    if (who == Who::Morvane) {
        // A small butterfly in the hair.
        c.ellipse(56, 50, 7, 5, flat(hex(0x4A7CF0)));
        c.ellipse(66, 46, 7, 5, flat(hex(0x7AB4FF)));
        c.stroke({{61, 44}, {61, 54}}, 1.5f, flat(hex(0x203070)));
    }
    if (l.glasses) {
        for (float ex : {74.0f, 106.0f}) {
            std::vector<Pt> frame = smoothLoop({{ex - 13, 91}, {ex, 89}, {ex + 13, 91}, {ex + 12, 107}, {ex, 109},
                                                {ex - 12, 107}},
                                               4);
            // stroke leaves a line open, so the first point is repeated to close the rim.
            frame.push_back(frame.front());
            c.stroke(frame, 1.6f, flat(hex(0x6A2A3A)));
            c.stroke({{ex - 6, 104}, {ex + 2, 94}}, 1.4f, flat(hex(0xFFFFFF)), 0.5f);
        }
        c.stroke({{87, 96}, {93, 96}}, 1.6f, flat(hex(0x6A2A3A)));
    }
    // Soft light from the upper left, shade to the lower right.
    c.clipToPainted = true;
    c.shade(180, 250, 150, hex(0x303050), 0.22f);
    c.glow(20, 20, 140, hex(0xFFF4E0), 0.06f);
    c.clipToPainted = false;
    return c;
}

}  // namespace demo
