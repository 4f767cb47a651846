#pragma once
// A small painter for the demo's pictures: float colours, anti-aliased shapes, soft light, noise, text.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface/surface.h"

namespace demo {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
// 0xRRGGBB
Rgb hex(uint32_t rgb);

struct Pt {
    float x = 0, y = 0;
};

float clamp01(float v);
float smoothstep(float e0, float e1, float v);

// Value noise in 0..1, and its fractal sum.
float noise2(float x, float y, uint32_t seed);
float fbm(float x, float y, int octaves, uint32_t seed);

// Closed Catmull-Rom curve through the points, as a polygon.
std::vector<Pt> smoothLoop(const std::vector<Pt>& pts, int perSegment = 8);
// Open curve through the points.
std::vector<Pt> smoothPath(const std::vector<Pt>& pts, int perSegment = 8);

using Paint = std::function<Rgb(float x, float y)>;
inline Paint flat(Rgb c) {
    return [c](float, float) { return c; };
}
// Vertical gradient between y0 (colour a) and y1 (colour b).
Paint vgrad(Rgb a, Rgb b, float y0, float y1);
// Vertical gradient through several (y, colour) stops, in increasing y.
Paint vstops(std::vector<std::pair<float, Rgb>> stops);

bool insidePolygon(const std::vector<Pt>& poly, float x, float y);
// Small deterministic random numbers for scattering stars, leaves and sparkles.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 1) {}
    float next() {  // 0..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state & 0xFFFFFF) / float(0x1000000);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

class Canvas {
public:
    Canvas(int w, int h, Rgb fill = {}, bool transparent = false);

    int w, h;
    std::vector<Rgb> px;
    std::vector<float> alpha;  // coverage, used by sprites; 1 everywhere for plain pictures
    // Design scale: shapes are given in a design space and multiplied by these.
    float sx = 1, sy = 1;
    // When set, shapes only land where something has been painted already (clips to the figure).
    bool clipToPainted = false;
    // Design-space rectangle that shapes are clipped to; empty (x1 <= x0) means none.
    float clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    void clipTo(float x0, float y0, float x1, float y1) {
        clipX0 = x0;
        clipY0 = y0;
        clipX1 = x1;
        clipY1 = y1;
    }
    void noClip() { clipX1 = clipX0; }
    // Blends a per-pixel density field (0..1) of one colour, for soft clouds of light.
    void haze(const std::function<float(float, float)>& density, Rgb colour, float opacity);

    Rgb& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    Rgb at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }

    // Source-over with coverage a (0..1), keeping the alpha channel.
    void blend(int x, int y, Rgb c, float a);
    // Light added on top.
    void addLight(int x, int y, Rgb c, float a);

    // Fills every pixel by a function of its design-space centre; a = coverage 0..1.
    void fillAll(const Paint& paint);
    // Fills a shape given by an inside test in design space over a design-space box, 4 x 4 supersampled.
    void fillShape(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
                   const Paint& paint, float opacity = 1.0f);

    void ellipse(float cx, float cy, float rx, float ry, const Paint& paint, float opacity = 1.0f);
    void circle(float cx, float cy, float r, const Paint& paint, float opacity = 1.0f) {
        ellipse(cx, cy, r, r, paint, opacity);
    }
    void polygon(const std::vector<Pt>& poly, const Paint& paint, float opacity = 1.0f);
    // The polygon where the extra test also holds.
    void polygonWhere(const std::vector<Pt>& poly, const std::function<bool(float, float)>& also, const Paint& paint,
                      float opacity = 1.0f);
    void rect(float x0, float y0, float x1, float y1, const Paint& paint, float opacity = 1.0f);
    // Polyline of width wd, round joins.
    void stroke(const std::vector<Pt>& line, float wd, const Paint& paint, float opacity = 1.0f);
    // Soft round light: added with a smooth fall-off to radius r.
    void glow(float cx, float cy, float r, Rgb c, float strength = 1.0f);
    // Soft round shade blended towards c.
    void shade(float cx, float cy, float r, Rgb c, float strength = 1.0f);

    // Text in a platform font, top-left at design (x, y), size in pixels (device).
    void text(float x, float y, std::u16string_view s, const std::u16string& face, float pixels, bool bold,
              const Paint& paint, float opacity = 1.0f, float blurRadius = 0, bool additive = false);
    float textWidth(std::u16string_view s, const std::u16string& face, float pixels, bool bold);

    platform::Surface toSurface() const;

private:
    void forBox(float x0, float y0, float x1, float y1, int& ix0, int& iy0, int& ix1, int& iy1) const;
    // Calls f(x, y, d) for every pixel whose centre lies within r of (cx, cy), d its distance / r (< 1).
    template <typename F>
    void forDisc(float cx, float cy, float r, F&& f) const;
};

// Sprite pair from a transparent canvas: AND-image (colours on white) and OR-image (white on black).
// Pixels at the figure's rim get an outline colour (a darker version of themselves).
struct SpritePair {
    platform::Surface andImage;
    platform::Surface orImage;
};
SpritePair makeSprite(const Canvas& figure, float outlineDarkness = 0.45f);

// 16-colour palette of the classic display (black, dark and bright primaries, greys, white).
const std::array<platform::Pixel, 16>& vgaPalette();
// Reduces a picture to a palette with an ordered dither, so a 4-bit file still shows gradients.
platform::Surface ditherToPalette(const Canvas& c, const std::array<platform::Pixel, 16>& palette);

}  // namespace demo
