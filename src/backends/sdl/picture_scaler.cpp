#include "backends/sdl/picture_scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::sdl {

namespace {

// b's share of 256, rounded; a share that rounds to all of it is the next pixel alone.
void setMix(ScaleAxis& a, int i, int first, int64_t part, int64_t whole) {
    int mix = int((part * 256 + whole / 2) / whole);
    if (mix >= 256) {
        ++first;
        mix = 0;
    }
    a.first[size_t(i)] = first;
    a.mix[size_t(i)] = uint8_t(mix);
}

// Two 0x00RRGGBB (or alpha'd) pixels mixed, m of 256 of b: two channels at a time in one multiply each.
inline uint32_t mixPixel(uint32_t a, uint32_t b, uint32_t m) {
    const uint32_t n = 256 - m;
    const uint32_t rb = (((a & 0x00FF00FFu) * n + (b & 0x00FF00FFu) * m) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * n + ((b >> 8) & 0x00FF00FFu) * m)) & 0xFF00FF00u;
    return rb | ag;
}

// out = a and b mixed, m of 256 of b, n pixels.
void mixRows(const uint32_t* a, const uint32_t* b, uint32_t m, int n, uint32_t* out) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(int16_t(m)), wa = _mm_set1_epi16(int16_t(256 - m));
    for (; i + 4 <= n; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        auto half = [&](__m128i x, __m128i y) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), 8);
        };
        const __m128i lo = half(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = mixPixel(a[i], b[i], m);
}

}  // namespace

ScaleAxis::ScaleAxis(int frameSize, int windowSize, ScaleFilter filter)
    : first(size_t(std::max(windowSize, 0))), mix(size_t(std::max(windowSize, 0))) {
    const int64_t f = std::max(frameSize, 1), w = std::max(windowSize, 1);
    for (int i = 0; i < windowSize; ++i) {
        switch (filter) {
        case ScaleFilter::Nearest:
            first[size_t(i)] = under(i, int(f), int(w));
            break;
        case ScaleFilter::Sharp: {
            // Window pixel i covers frame [i f / w, (i + 1) f / w): one frame pixel, or two across an edge
            // (it is no wider than one), mixed as much as it covers of each.
            const int64_t from = i * f, to = (i + 1) * f;  // in 1/w of a frame pixel
            const int64_t p = from / w, edge = (p + 1) * w;
            if (to <= edge || p + 1 >= f) first[size_t(i)] = int(p);
            else setMix(*this, i, int(p), to - edge, f);
            break;
        }
        case ScaleFilter::Smooth: {
            // The centre, in frame pixels from the first centre: (2i + 1) f / 2w - 1/2.
            const int64_t at = (2 * i + 1) * f - w, whole = 2 * w;
            if (at <= 0) first[size_t(i)] = 0;
            else if (at / whole >= f - 1) first[size_t(i)] = int(f - 1);
            else setMix(*this, i, int(at / whole), at % whole, whole);
            break;
        }
        }
    }
}

void ScaleAxis::windowSpan(int from, int to, int& lo, int& hi) const {
    // Both ends move forward with i: binary searches.
    const size_t n = first.size();
    size_t a = 0, b = n;
    while (a < b) {  // the first pixel whose last frame pixel is at or past from
        const size_t m = (a + b) / 2;
        if (first[m] + (mix[m] ? 1 : 0) < from) a = m + 1;
        else b = m;
    }
    lo = int(a);
    b = n;
    while (a < b) {  // the first pixel whose first frame pixel is at or past to
        const size_t m = (a + b) / 2;
        if (first[m] < to) a = m + 1;
        else b = m;
    }
    hi = int(a);
}

PictureScaler::PictureScaler(int frameW, int frameH, int windowW, int windowH, ScaleFilter filter)
    : columns_(frameW, windowW, filter), rows_(frameH, windowH, filter) {}

void PictureScaler::restart() {
    for (Widened& w : cache_) w.row = -1;
}

const uint32_t* PictureScaler::widened(const uint32_t* frame, int framePitch, int frameRow, int x0, int x1,
                                       uint32_t alpha) {
    ++uses_;
    for (Widened& w : cache_)
        if (w.row == frameRow && w.x0 == x0 && w.x1 == x1 && w.alpha == alpha) {
            w.used = uses_;
            return w.pixels.data();
        }
    Widened& w = cache_[0].used <= cache_[1].used ? cache_[0] : cache_[1];
    w.row = frameRow;
    w.x0 = x0;
    w.x1 = x1;
    w.alpha = alpha;
    w.used = uses_;
    w.pixels.resize(size_t(std::max(x1 - x0, 0)));
    const uint32_t* src = frame + size_t(frameRow) * size_t(framePitch);
    uint32_t* out = w.pixels.data();
    for (int x = x0; x < x1; ++x) {
        const int p = columns_.first[size_t(x)];
        const uint32_t m = columns_.mix[size_t(x)];
        *out++ = alpha | (m ? mixPixel(src[p], src[p + 1], m) : src[p]);
    }
    return w.pixels.data();
}

void PictureScaler::drawRow(const uint32_t* frame, int framePitch, int y, int x0, int x1, uint32_t alpha, uint32_t* out) {
    if (x1 <= x0) return;
    const int p = rows_.first[size_t(y)];
    const uint32_t m = rows_.mix[size_t(y)];
    const uint32_t* a = widened(frame, framePitch, p, x0, x1, alpha);
    if (!m) {
        std::memcpy(out, a, size_t(x1 - x0) * 4);
        return;
    }
    const uint32_t* b = widened(frame, framePitch, p + 1, x0, x1, alpha);
    mixRows(a, b, m, x1 - x0, out);
}

}  // namespace platform::sdl
