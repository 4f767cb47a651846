/*
 * Paints in float colour and turns the result into 24-bit surfaces, sprite pairs or 16-colour
 * pictures. Shapes take design-space coordinates: forBox multiplies them by sx and sy to find the
 * pixels to visit, and each pixel is mapped back by dividing its centre before the inside test or
 * the paint sees it. Filled shapes go through fillShape to blend, which maintains colour and
 * coverage together, while glows and shades go through forDisc and leave coverage alone. Colours
 * may pass 1 while painting and are clamped only in toSurface. The scale and the clip settings are
 * read at each call, so they must be set before drawing.
 */
#include "canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "backends/adapters.h"
#include "platform/text/font.h"

namespace demo {

// Masks each byte, so bits above the low 24 are ignored: 0xFF8000 gives 1, 0.502, 0.
// ditherToPalette also passes palette pixels through here, which relies on them holding red in
// bits 16 to 23.
Rgb hex(uint32_t rgb) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f};
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The edges may be given in falling order, as shade does: smoothstep(1, 0, d) is 1 at d = 0 and 0
// at d = 1. They must differ, since their difference is the divisor.
float smoothstep(float e0, float e1, float v) {
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

namespace {

// Unsigned arithmetic wraps by definition, so negative lattice coordinates hash as repeatably as
// positive ones and a picture comes out the same on every run.
uint32_t hash3(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float lattice(int x, int y, uint32_t seed) { return float(hash3(x, y, seed) & 0xFFFF) / 65535.0f; }

// The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only bend it. Neighbouring segments
// therefore meet exactly at the given points.
Pt catmull(Pt p0, Pt p1, Pt p2, Pt p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    auto f = [&](float a, float b, float c, float d) {
        return 0.5f * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    return {f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)};
}

// Projects p on the segment and clamps to its ends, which is what rounds the caps and joins of
// stroke. When a equals b, t stays 0 and the result is the distance to that point.
float segmentDistance(Pt p, Pt a, Pt b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2) : 0;
    float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// Even-odd rule: each edge crossed to the right of the point flips the answer, so self-overlapping
// parts become holes. Comparing both ends with the same > counts a shared vertex once and skips
// horizontal edges, which would divide by zero. Starting j at the last point closes the outline.
bool insidePolygon(const std::vector<Pt>& poly, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

float noise2(float x, float y, uint32_t seed) {
    // floor, not a plain cast, keeps the fraction in 0..1 left of zero: x = -0.25 gives cell -1
    // and fraction 0.75.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return a + (b - a) * ux + (c - a) * uy + (a - b - c + d) * ux * uy;
}

// Dividing by the summed amplitudes keeps the result in 0..1: three octaves weigh 0.5 + 0.25 +
// 0.125 = 0.875. At least one octave is needed, or this is 0 / 0. The factor 2.03 and the seed per
// octave keep the lattices from lining up.
float fbm(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise2(x, y, seed + uint32_t(i) * 101u);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

std::vector<Pt> smoothLoop(const std::vector<Pt>& pts, int perSegment) {
    std::vector<Pt> out;
    size_t n = pts.size();
    // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0. The first
    // point is not repeated at the end, because insidePolygon closes the loop itself.
    for (size_t i = 0; i < n; ++i)
        for (int s = 0; s < perSegment; ++s)
            out.push_back(catmull(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n],
                                  float(s) / float(perSegment)));
    return out;
}

std::vector<Pt> smoothPath(const std::vector<Pt>& pts, int perSegment) {
    std::vector<Pt> out;
    size_t n = pts.size();
    if (n < 2) return pts;
    // The missing neighbours at both ends are replaced by the end points themselves. Each segment
    // stops short of t = 1, so the last point is added after the loop: 4 points at 8 per segment
    // give 3 * 8 + 1 = 25.
    for (size_t i = 0; i + 1 < n; ++i)
        for (int s = 0; s < perSegment; ++s)
            out.push_back(catmull(pts[i == 0 ? 0 : i - 1], pts[i], pts[i + 1], pts[std::min(i + 2, n - 1)],
                                  float(s) / float(perSegment)));
    out.push_back(pts.back());
    return out;
}

Paint vgrad(Rgb a, Rgb b, float y0, float y1) {
    return [=](float, float y) { return mix(a, b, clamp01((y - y0) / (y1 - y0))); };
}

// Needs at least one stop. The blend is eased, so the colour levels out at each stop. Two stops at
// the same y make a hard edge without a division by zero, since the earlier one already catches
// that y.
Paint vstops(std::vector<std::pair<float, Rgb>> stops) {
    return [stops = std::move(stops)](float, float y) {
        if (y <= stops.front().first) return stops.front().second;
        for (size_t i = 1; i < stops.size(); ++i)
            if (y <= stops[i].first)
                return mix(stops[i - 1].second, stops[i].second,
                           smoothstep(stops[i - 1].first, stops[i].first, y));
        return stops.back().second;
    };
}

Canvas::Canvas(int width, int height, Rgb fill, bool transparent)
    : w(width), h(height), px(size_t(width) * size_t(height), fill),
      alpha(size_t(width) * size_t(height), transparent ? 0.0f : 1.0f) {}

void Canvas::blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    size_t i = size_t(y) * size_t(w) + size_t(x);
    // Half-covered edge pixels take half the paint, and untouched ones end with a = 0 and are left
    // by the next test.
    if (clipToPainted) a *= alpha[i];
    if (a <= 0) return;
    float old = alpha[i];
    float na = a + old * (1 - a);
    px[i] = na > 0 ? (c * a + px[i] * (old * (1 - a))) * (1.0f / na) : c;
    alpha[i] = na;
}

// Leaves coverage as it is, so light on an unpainted pixel does not make it part of a sprite, and
// a later blend there discards it.
void Canvas::addLight(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    size_t i = size_t(y) * size_t(w) + size_t(x);
    if (clipToPainted) a *= alpha[i];
    px[i] = px[i] + c * a;
}

// Accepts corners in either order and adds a pixel of margin before clamping to the canvas: 2.5 to
// 4 at scale 2 gives pixels 4 to 9. A box far outside yields a first index above the last, so the
// callers' loops do nothing.
void Canvas::forBox(float x0, float y0, float x1, float y1, int& ix0, int& iy0, int& ix1, int& iy1) const {
    ix0 = std::max(0, int(std::floor(std::min(x0, x1) * sx)) - 1);
    iy0 = std::max(0, int(std::floor(std::min(y0, y1) * sy)) - 1);
    ix1 = std::min(w - 1, int(std::ceil(std::max(x0, x1) * sx)) + 1);
    iy1 = std::min(h - 1, int(std::ceil(std::max(y0, y1) * sy)) + 1);
}

// Covers the whole canvas whatever the clip rectangle is; clipToPainted still applies through
// blend.
void Canvas::fillAll(const Paint& paint) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) blend(x, y, paint((float(x) + 0.5f) / sx, (float(y) + 0.5f) / sy), 1.0f);
}

void Canvas::fillShape(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
                       const Paint& paint, float opacity) {
    int ix0, iy0, ix1, iy1;
    forBox(x0, y0, x1, y1, ix0, iy0, ix1, iy1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            // The 16 samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel each way. Four hits at
            // opacity 0.8 blend with 0.2. The paint is asked only once, at the centre.
            int hits = 0;
            for (int sy4 = 0; sy4 < 4; ++sy4)
                for (int sx4 = 0; sx4 < 4; ++sx4)
                    if (inside((float(x) + (float(sx4) + 0.5f) / 4) / sx, (float(y) + (float(sy4) + 0.5f) / 4) / sy))
                        ++hits;
            if (hits == 0) continue;
            float cx = (float(x) + 0.5f) / sx, cy = (float(y) + 0.5f) / sy;
            // The clip is decided by the pixel centre, so its edges are hard, and half-open, so
            // two clips sharing an edge never both paint a pixel.
            if (clipX1 > clipX0 && (cx < clipX0 || cx >= clipX1 || cy < clipY0 || cy >= clipY1)) continue;
            blend(x, y, paint(cx, cy), opacity * float(hits) / 16.0f);
        }
}

void Canvas::haze(const std::function<float(float, float)>& density, Rgb colour, float opacity) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            blend(x, y, colour, clamp01(density((float(x) + 0.5f) / sx, (float(y) + 0.5f) / sy)) * opacity);
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, const Paint& paint, float opacity) {
    fillShape(cx - rx, cy - ry, cx + rx, cy + ry,
              [=](float x, float y) {
                  float dx = (x - cx) / rx, dy = (y - cy) / ry;
                  return dx * dx + dy * dy <= 1;
              },
              paint, opacity);
}

void Canvas::polygon(const std::vector<Pt>& poly, const Paint& paint, float opacity) {
    if (poly.size() < 3) return;
    float x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
    for (const Pt& p : poly) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    fillShape(x0, y0, x1, y1, [&poly](float x, float y) { return insidePolygon(poly, x, y); }, paint, opacity);
}

// The extra test runs per sample, before the costlier polygon test, so its boundary is
// anti-aliased like the outline.
void Canvas::polygonWhere(const std::vector<Pt>& poly, const std::function<bool(float, float)>& also,
                          const Paint& paint, float opacity) {
    if (poly.size() < 3) return;
    float x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
    for (const Pt& p : poly) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    fillShape(x0, y0, x1, y1, [&](float x, float y) { return also(x, y) && insidePolygon(poly, x, y); }, paint,
              opacity);
}

// Half-open, so rectangles sharing an edge never claim the same sample. Unlike the box in forBox,
// the corners must be in increasing order, or no sample is inside.
void Canvas::rect(float x0, float y0, float x1, float y1, const Paint& paint, float opacity) {
    fillShape(x0, y0, x1, y1, [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, paint,
              opacity);
}

// All segments form one inside test, so overlaps at the joins are painted once and a translucent
// line keeps an even tone. A single point gives a dot of diameter wd.
void Canvas::stroke(const std::vector<Pt>& line, float wd, const Paint& paint, float opacity) {
    if (line.empty()) return;
    float r = wd / 2;
    float x0 = line[0].x, x1 = x0, y0 = line[0].y, y1 = y0;
    for (const Pt& p : line) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    fillShape(x0 - r, y0 - r, x1 + r, y1 + r,
              [&line, r](float x, float y) {
                  if (line.size() == 1) return segmentDistance({x, y}, line[0], line[0]) <= r;
                  for (size_t i = 0; i + 1 < line.size(); ++i)
                      if (segmentDistance({x, y}, line[i], line[i + 1]) <= r) return true;
                  return false;
              },
              paint, opacity);
}

// Tests pixel centres only and ignores the clip rectangle, which suits fall-offs that fade to
// nothing at the rim.
template <typename F>
void Canvas::forDisc(float cx, float cy, float r, F&& f) const {
    int ix0, iy0, ix1, iy1;
    forBox(cx - r, cy - r, cx + r, cy + r, ix0, iy0, ix1, iy1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            float dx = (float(x) + 0.5f) / sx - cx, dy = (float(y) + 0.5f) / sy - cy;
            float d = std::sqrt(dx * dx + dy * dy) / r;
            if (d < 1) f(x, y, d);
        }
}

// Falls with the square of the remaining distance: at half the radius a quarter of the strength is
// left.
void Canvas::glow(float cx, float cy, float r, Rgb c, float strength) {
    forDisc(cx, cy, r, [&](int x, int y, float d) { addLight(x, y, c, (1 - d) * (1 - d) * strength); });
}

void Canvas::shade(float cx, float cy, float r, Rgb c, float strength) {
    forDisc(cx, cy, r, [&](int x, int y, float d) {
        size_t i = size_t(y) * size_t(w) + size_t(x);
        // Writes the colour directly instead of blending, so coverage and thus the sprite outline
        // stay unchanged. The clamp below keeps a strength above 1 from overshooting c.
        float a = smoothstep(1, 0, d) * strength * (clipToPainted ? alpha[i] : 1.0f);
        px[i] = mix(px[i], c, clamp01(a));
    });
}

namespace {

// Measuring and drawing both get their font here, so textWidth matches what text draws. The size
// is scaled by 0.75: 16 pixels are requested as 12.
std::shared_ptr<platform::Font> fontFor(const std::u16string& face, float pixels, bool bold) {
    return platform::systemFonts().get(platform::FontSpec{face, double(pixels) * 0.75, bold}, "");
}

// Separable box blur of a coverage mask, three passes for a soft, roughly Gaussian edge.
void blurMask(std::vector<float>& m, int w, int h, int r) {
    if (r <= 0) return;
    std::vector<float> tmp(m.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            // The sum covers the 2r + 1 values around x and then slides by adding one and dropping
            // one, so the cost does not grow with r. Clamped indices repeat the border value.
            for (int x = -r; x <= r; ++x) sum += m[size_t(y) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
            for (int x = 0; x < w; ++x) {
                tmp[size_t(y) * size_t(w) + size_t(x)] = sum / float(2 * r + 1);
                sum += m[size_t(y) * size_t(w) + size_t(std::min(x + r + 1, w - 1))];
                sum -= m[size_t(y) * size_t(w) + size_t(std::max(x - r, 0))];
            }
        }
        // The columns are read from tmp and written back to m, so each pass leaves its result in m
        // for the next.
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -r; y <= r; ++y) sum += tmp[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(x)];
            for (int y = 0; y < h; ++y) {
                m[size_t(y) * size_t(w) + size_t(x)] = sum / float(2 * r + 1);
                sum += tmp[size_t(std::min(y + r + 1, h - 1)) * size_t(w) + size_t(x)];
                sum -= tmp[size_t(std::max(y - r, 0)) * size_t(w) + size_t(x)];
            }
        }
    }
}

}  // namespace

float Canvas::textWidth(std::u16string_view s, const std::u16string& face, float pixels, bool bold) {
    return float(fontFor(face, pixels, bold)->textWidth(s)) / sx;
}

void Canvas::text(float x, float y, std::u16string_view s, const std::u16string& face, float pixels, bool bold,
                  const Paint& paint, float opacity, float blurRadius, bool additive) {
    // The text is drawn white on a zero surface and its green channel is read back as coverage,
    // which lets any paint, blur or light be applied. Position is scaled and rounded to whole
    // pixels, but size and blur radius are in device pixels and ignore sx and sy.
    auto font = fontFor(face, pixels, bold);
    platform::Surface mask(w, h, 0);
    font->draw(mask, int(std::lround(x * sx)), int(std::lround(y * sy)), s, platform::rgb(255, 255, 255));
    std::vector<float> m(size_t(w) * size_t(h));
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            m[size_t(yy) * size_t(w) + size_t(xx)] = float(platform::green(mask.at(xx, yy))) / 255.0f;
    blurMask(m, w, h, int(std::lround(blurRadius)));
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            float a = m[size_t(yy) * size_t(w) + size_t(xx)] * opacity;
            // 0.002 is about half of one 8-bit level, so skipping such pixels hardly shows and
            // saves calls to the paint.
            if (a <= 0.002f) continue;
            Rgb colour = paint((float(xx) + 0.5f) / sx, (float(yy) + 0.5f) / sy);
            if (additive)
                addLight(xx, yy, colour, a);
            else
                blend(xx, yy, colour, clamp01(a));
        }
}

platform::Surface Canvas::toSurface() const {
    // A 4 x 4 ordered dither of half a level keeps soft gradients from banding in 24-bit files.
    static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    platform::Surface s(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // d runs from -0.469 to +0.469. A value on a whole level is therefore unchanged, while
            // 127.5 becomes 127 in eight cells of the tile and 128 in the other eight. Coverage is
            // not consulted.
            float d = (bayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
            Rgb c = at(x, y);
            auto q = [d](float v) { return uint8_t(std::clamp(int(std::floor(v * 255.0f + 0.5f + d)), 0, 255)); };
            s.row(y)[x] = platform::rgb(q(c.r), q(c.g), q(c.b));
        }
    return s;
}

SpritePair makeSprite(const Canvas& figure, float outlineDarkness) {
    int w = figure.w, h = figure.h;
    std::vector<uint8_t> in(size_t(w) * size_t(h));
    // A sprite pixel is either in or out, so soft edges are cut at half coverage. Both images use
    // this one mask and so agree at every pixel.
    for (size_t i = 0; i < in.size(); ++i) in[i] = figure.alpha[i] >= 0.5f;
    auto isIn = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && in[size_t(y) * size_t(w) + size_t(x)]; };
    // Beyond the picture's border counts as figure, so a figure cut by the border stays open there.
    auto isInOrOff = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h || isIn(x, y); };
    Canvas coloured = figure;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!isIn(x, y)) continue;
            // Only the four direct neighbours count, which keeps the outline one pixel thin. It
            // lies inside the figure, so the silhouette does not grow.
            bool rim = !isInOrOff(x - 1, y) || !isInOrOff(x + 1, y) || !isInOrOff(x, y - 1) || !isInOrOff(x, y + 1);
            if (rim) coloured.at(x, y) = figure.at(x, y) * outlineDarkness;
        }
    platform::Surface andImage = coloured.toSurface();
    platform::Surface orImage(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (isIn(x, y))
                orImage.row(y)[x] = platform::rgb(255, 255, 255);
            else
                andImage.row(y)[x] = platform::rgb(255, 255, 255);
        }
    return {std::move(andImage), std::move(orImage)};
}

// In entries 1 to 6 and 9 to 14 the low three bits of the index select red, green and blue, at 128
// in the first group and 255 in the second: entry 11 is 8 + 2 + 1, bright red plus green. The
// table is built on the first call and the reference stays valid afterwards.
const std::array<platform::Pixel, 16>& vgaPalette() {
    using platform::rgb;
    static const std::array<platform::Pixel, 16> p = {
        rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
        rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
        rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
        rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
    return p;
}

platform::Surface ditherToPalette(const Canvas& c, const std::array<platform::Pixel, 16>& palette) {
    // Ordered dither between the two nearest palette colours along the line that joins them.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::array<Rgb, 16> pal;
    for (size_t i = 0; i < 16; ++i) pal[i] = hex(palette[i]);
    platform::Surface s(c.w, c.h, 0);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgb v = c.at(x, y);
            float best = 1e9f;
            size_t bi = 0, bj = 0;
            float bt = 0;
            // Starting j at i includes each colour paired with itself, where t is 0, so a pure
            // palette colour can win. Mid grey shows the penalty: mixing black and white costs
            // 0.08 * 3 * 0.25 = 0.06, while entry 8 alone is almost exact and is chosen.
            for (size_t i = 0; i < 16; ++i)
                for (size_t j = i; j < 16; ++j) {
                    Rgb d = pal[j] - pal[i];
                    float len2 = d.r * d.r + d.g * d.g + d.b * d.b;
                    Rgb e = v - pal[i];
                    float t = len2 > 0 ? clamp01((e.r * d.r + e.g * d.g + e.b * d.b) / len2) : 0;
                    Rgb q = pal[i] + d * t - v;
                    // Prefer close pairs: mixing far-apart colours shows as noise.
                    float err = q.r * q.r + q.g * q.g + q.b * q.b + 0.08f * len2 * t * (1 - t);
                    if (err < best) {
                        best = err;
                        bi = i;
                        bj = j;
                        bt = t;
                    }
                }
            // Thresholds run from 1/32 to 31/32, so t = 0 always gives the first colour and t = 1
            // the second. At t = 0.25 four cells of sixteen take the second.
            float threshold = (float(bayer[y & 3][x & 3]) + 0.5f) / 16.0f;
            s.row(y)[x] = palette[bt > threshold ? bj : bi];
        }
    return s;
}

}  // namespace demo
