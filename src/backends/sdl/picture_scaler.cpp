#include "backends/sdl/picture_scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define MORVANE_BYTE_SHUFFLE 1
#endif

namespace platform::sdl {

namespace {

// b's share of kShares, rounded; a share that rounds to all of it is the next pixel alone.
void setMix(ScaleAxis& a, int i, int first, int64_t part, int64_t whole) {
    int mix = int((part * kShares + whole / 2) / whole);
    if (mix >= kShares) {
        ++first;
        mix = 0;
    }
    a.first[size_t(i)] = first;
    a.mix[size_t(i)] = uint8_t(mix);
}

// Two pixels mixed, m of kShares of b: two bytes at a time in one multiply each. Every path below gives
// the same bytes: (a (64 - m) + b m) / 64, rounded down.
inline uint32_t mixPixel(uint32_t a, uint32_t b, uint32_t m) {
    const uint32_t n = kShares - m;
    const uint32_t rb = (((a & 0x00FF00FFu) * n + (b & 0x00FF00FFu) * m) >> 6) & 0x00FF00FFu;
    const uint32_t ag = (((((a >> 8) & 0x00FF00FFu) * n + ((b >> 8) & 0x00FF00FFu) * m) >> 6) & 0x00FF00FFu) << 8;
    return rb | ag;
}

#if MORVANE_BYTE_SHUFFLE
// Nearly every x86-64 processor has SSSE3's byte shuffle and byte multiply; the build does not assume them.
bool hasByteShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Four pixels of a and b mixed, the shares (of a, of b) a byte each for every byte of a pixel: 16 bytes
// for pixels 0 and 1, 16 for 2 and 3.
__attribute__((target("ssse3"))) inline __m128i mixFour(__m128i a, __m128i b, __m128i sharesLo, __m128i sharesHi) {
    const __m128i lo = _mm_srli_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), sharesLo), 6);
    const __m128i hi = _mm_srli_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), sharesHi), 6);
    return _mm_packus_epi16(lo, hi);
}

// out = a and b mixed, m of kShares of b, from pixel i on; returns where it stopped (fewer than four left).
__attribute__((target("ssse3"))) int mixRowsFour(const uint32_t* a, const uint32_t* b, uint32_t m, int n, uint32_t* out) {
    const __m128i shares = _mm_set1_epi16(int16_t((m << 8) | (kShares - m)));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mixFour(va, vb, shares, shares));
    }
    return i;
}

// Columns x … x1-1, four at a time: each frame pixel and its next picked out of two loads by one byte
// shuffle, then mixed by the columns' own shares; returns the column it got to.
__attribute__((target("ssse3"))) int widenFour(const uint32_t* src, const int* first, const uint8_t* shuffles,
                                             const uint8_t* shares, int x, int x1, uint32_t alpha, uint32_t* out) {
    const __m128i a = _mm_set1_epi32(int(alpha));
    for (; x + 4 <= x1; x += 4, out += 4) {
        const __m128i pick = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles + size_t(x) * 16));
        const uint32_t* at = src + first[x];
        const __m128i va = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), pick);
        const __m128i vb = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), pick);
        const uint8_t* s = shares + size_t(x) * 8;
        const __m128i mixed = mixFour(va, vb, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(mixed, a));
    }
    return x;
}
#endif

// out = a and b mixed, m of kShares of b, n pixels.
void mixRows(const uint32_t* a, const uint32_t* b, uint32_t m, int n, uint32_t* out) {
    int i = 0;
#if MORVANE_BYTE_SHUFFLE
    if (hasByteShuffle()) i = mixRowsFour(a, b, m, n, out);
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
    : columns_(frameW, windowW, filter), rows_(frameH, windowH, filter) {
    const size_t n = size_t(columns_.size());
    nextColumn_.resize(n);
    columnShares_.resize(n * 8);
    for (size_t i = 0; i < n; ++i) {
        nextColumn_[i] = std::min(columns_.first[i] + 1, frameW - 1);
        for (size_t k = 0; k < 4; ++k) {
            columnShares_[i * 8 + 2 * k] = uint8_t(kShares - columns_.mix[i]);
            columnShares_[i * 8 + 2 * k + 1] = columns_.mix[i];
        }
    }
    // Four columns take at most four frame pixels from the first one's (each column is at most one frame
    // pixel wide), and the next of each lies in the four after that, while those are in the frame.
    shuffles_.resize(n * 16);
    for (size_t i = 0; i + 4 <= n; ++i) {
        const int from = columns_.first[i];
        if (from + 4 > frameW - 1 || columns_.first[i + 3] - from > 3) break;
        for (size_t k = 0; k < 4; ++k)
            for (size_t b = 0; b < 4; ++b) shuffles_[i * 16 + k * 4 + b] = uint8_t((columns_.first[i + k] - from) * 4 + int(b));
        shuffledUpTo_ = int(i) + 1;
    }
}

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
    const int* first = columns_.first.data();
    int x = x0;
#if MORVANE_BYTE_SHUFFLE
    // A column whose shuffle is known starts four: up to three past the last of them.
    if (hasByteShuffle())
        x = widenFour(src, first, shuffles_.data(), columnShares_.data(), x, std::min(x1, shuffledUpTo_ + 3), alpha, out);
    out += x - x0;
#endif
    for (; x < x1; ++x) {
        const uint32_t m = columns_.mix[size_t(x)];
        *out++ = alpha | (m ? mixPixel(src[first[x]], src[nextColumn_[size_t(x)]], m) : src[first[x]]);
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
