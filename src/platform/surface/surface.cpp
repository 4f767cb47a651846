// Surfaces and the per-pixel raster operations.
//
// The blits run row by row over plain pointers; the inner loops work on blocks of eight pixels with a
// fixed count so that the compiler turns them into vector code even at -O2, where GCC only vectorises
// loops it can cover completely. A scalar tail takes the rest of a row.

#include "platform/surface/surface.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {
namespace {

constexpr Pixel kColourMask = 0x00FFFFFFu;
constexpr int kBlock = 8;

// The row loops are built twice on x86-64, for AVX2 and for the baseline, and the loader picks the one the
// processor runs: eight pixels are one AVX2 register, and with the baseline's SSE2 a step over a window
// held in the cache ran at about two thirds of memmove's speed.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SANITIZE_ADDRESS__)
#define PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define PIXEL_LOOP
#endif

// The clipped rectangle of one blit: w x h pixels from src (sx, sy) to dst (dx, dy).
struct BlitArea {
    int dx, dy, sx, sy, w, h;
};

// Moves the destination and source origins together so that both rectangles lie inside their surfaces.
bool clipArea(BlitArea& a, int dstW, int dstH, int srcW, int srcH) {
    auto clipAxis = [](int& d, int& s, int& n, int dLimit, int sLimit) {
        if (d < 0) { s -= d; n += d; d = 0; }
        if (s < 0) { d -= s; n += s; s = 0; }
        n = std::min({n, dLimit - d, sLimit - s});
        return n > 0;
    };
    return clipAxis(a.dx, a.sx, a.w, dstW, srcW) && clipAxis(a.dy, a.sy, a.h, dstH, srcH);
}

// One row of each operation. d and s never alias: overlapping blits go through a copy of the source.
PIXEL_LOOP void rowNotCopy(Pixel* __restrict d, const Pixel* __restrict s, int n) {
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] = ~s[i + k] & kColourMask;
    for (; i < n; ++i) d[i] = ~s[i] & kColourMask;
}

PIXEL_LOOP void rowPaint(Pixel* __restrict d, const Pixel* __restrict s, int n) {
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] |= s[i + k];
    for (; i < n; ++i) d[i] |= s[i];
}

PIXEL_LOOP void rowAnd(Pixel* __restrict d, const Pixel* __restrict s, int n) {
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] &= s[i + k];
    for (; i < n; ++i) d[i] &= s[i];
}

// The pixels of a row before its first 32-byte boundary: the blocks of eight after them then store
// without straddling two cache lines (a row of a surface starts wherever its width puts it).
int pixelsToBoundary(const Pixel* d, int n) {
    return std::min(n, int(((32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31) / sizeof(Pixel)));
}

// The brush's pixels in the order they meet the pixels of a row from its pixel `from` on.
void cellFrom(const Pixel* phase, int from, Pixel* cell) {
    for (int k = 0; k < kBlock; ++k) cell[k] = phase[(from + k) & 7];
}

// phase[k] is the brush pixel that meets the k-th pixel of this row (the row starts in phase).
PIXEL_LOOP void rowMerge(Pixel* __restrict d, const Pixel* __restrict s, int n, const Pixel* __restrict phase) {
    const int head = pixelsToBoundary(d, n);
    for (int i = 0; i < head; ++i) d[i] = s[i] & phase[i & 7];
    Pixel cell[kBlock];
    cellFrom(phase, head, cell);
    Pixel* __restrict e = d + head;
    const Pixel* __restrict t = s + head;
    const int m = n - head;
    int i = 0;
    for (; i + kBlock <= m; i += kBlock)
        for (int k = 0; k < kBlock; ++k) e[i + k] = t[i + k] & cell[k];
    for (; i < m; ++i) e[i] = t[i] & cell[i & 7];
}

// The in-place steps read and write one buffer: longer blocks keep more loads in flight; they start at a
// 32-byte boundary too.
constexpr int kLongBlock = 4 * kBlock;

PIXEL_LOOP void rowNotInPlace(Pixel* __restrict d, int n) {
    int i = 0;
    for (const int head = pixelsToBoundary(d, n); i < head; ++i) d[i] = ~d[i] & kColourMask;
    for (; i + kLongBlock <= n; i += kLongBlock)
        for (int k = 0; k < kLongBlock; ++k) d[i + k] = ~d[i + k] & kColourMask;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] = ~d[i + k] & kColourMask;
    for (; i < n; ++i) d[i] = ~d[i] & kColourMask;
}

PIXEL_LOOP void rowMergeInPlace(Pixel* __restrict d, int n, const Pixel* __restrict phase) {
    const int head = pixelsToBoundary(d, n);
    for (int i = 0; i < head; ++i) d[i] &= phase[i & 7];
    Pixel cell[kBlock];
    cellFrom(phase, head, cell);
    Pixel* __restrict e = d + head;
    const int m = n - head;
    int i = 0;
    for (; i + kLongBlock <= m; i += kLongBlock)
        for (int k = 0; k < kBlock; ++k) {
            e[i + k] &= cell[k];
            e[i + kBlock + k] &= cell[k];
            e[i + 2 * kBlock + k] &= cell[k];
            e[i + 3 * kBlock + k] &= cell[k];
        }
    for (; i + kBlock <= m; i += kBlock)
        for (int k = 0; k < kBlock; ++k) e[i + k] &= cell[k];
    for (; i < m; ++i) e[i] &= cell[i & 7];
}

void rowFill(Pixel* __restrict d, int n, Pixel p) {
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] = p;
    for (; i < n; ++i) d[i] = p;
}

bool rectsOverlap(const BlitArea& a) {
    return a.dx < a.sx + a.w && a.sx < a.dx + a.w && a.dy < a.sy + a.h && a.sy < a.dy + a.h;
}

const PatternBrush& blackBrush() {
    static const PatternBrush black{};
    return black;
}

}  // namespace

Rect Rect::intersect(const Rect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

Rect Rect::unite(const Rect& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

uint64_t Surface::newStamp() {
    // Surfaces are made on loader threads too.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Surface::touch(const Rect& r) {
    const Rect area = r.intersect(Rect{0, 0, width_, height_});
    if (logSize_ == kDamageLog) {
        std::move(log_.begin() + 1, log_.end(), log_.begin());
        --logSize_;
    }
    log_[size_t(logSize_++)] = Change{version_, area};
    version_ = newStamp();
}

Rect Surface::damageSince(uint64_t v) const {
    if (v == version_) return Rect{};
    Rect damage;
    for (int i = logSize_; i-- > 0;) {
        damage = damage.unite(log_[size_t(i)].area);
        if (log_[size_t(i)].before == v) return damage;
    }
    return Rect{0, 0, width_, height_};
}

Surface::Surface(int width, int height, Pixel fill) { resize(width, height, fill); }

void Surface::materialize() const {
    // Fresh pixels are black already.
    auto pixels = std::make_shared<std::vector<Pixel>>(size_t(width_) * size_t(height_));
    if (uniform_ != 0) rowFill(pixels->data(), int(pixels->size()), uniform_);
    pixels_ = std::move(pixels);
}

void Surface::own() {
    if (!pixels_) return materialize();
    auto mine = takeSpare();
    if (mine) std::copy(pixels_->begin(), pixels_->end(), mine->begin());
    else mine = std::make_shared<std::vector<Pixel>>(*pixels_);
    pixels_ = std::move(mine);
}

std::shared_ptr<std::vector<Pixel>> Surface::takeSpare() {
    auto spare = std::move(spare_.pixels);
    if (spare && spare.use_count() == 1 && spare->size() == size_t(width_) * size_t(height_)) return spare;
    return nullptr;
}

std::shared_ptr<const std::vector<Pixel>> Surface::rewriteWhole(bool readsOwn) {
    if (pixels_ && pixels_.use_count() == 1) return nullptr;
    std::shared_ptr<const std::vector<Pixel>> old = pixels_;
    if (!old) {
        // One colour: written out only for a drawing that reads it.
        if (readsOwn) materialize();
        else pixels_ = std::make_shared<std::vector<Pixel>>(size_t(width_) * size_t(height_));
        return nullptr;
    }
    pixels_ = takeSpare();
    if (!pixels_) pixels_ = std::make_shared<std::vector<Pixel>>(old->size());
    return old;
}

void Surface::follow(const Surface& src) {
    if (&src == this || src.version_ == version_) return;
    const Rect whole{0, 0, width_, height_};
    const bool sameSize = src.width_ == width_ && src.height_ == height_;
    const bool inPlace = pixels_ && pixels_.use_count() == 1 && src.pixels_ && src.pixels_ != pixels_ && sameSize;
    const Rect changed = inPlace ? src.damageSince(version_) : whole;
    if (!inPlace || changed == whole) {
        // A whole change is shared, and the pixels this one showed go back to src as its spare: src's next
        // drawing over all of it (a fade step, a wipe step) writes them from the shared ones, where copying
        // here would read and write the whole surface once more; a glyph or a sprite first copies them.
        auto had = std::move(pixels_);
        *this = src;
        if (inPlace && had.use_count() == 1) src.spare_.pixels = std::move(had);
        return;
    }
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
        const size_t at = size_t(y) * size_t(width_) + size_t(changed.x);
        std::copy_n(src.pixels_->data() + at, size_t(changed.w), pixels_->data() + at);
    }
    version_ = src.version_;
    log_ = src.log_;
    logSize_ = src.logSize_;
}

void Surface::resize(int width, int height, Pixel fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.reset();
    spare_.pixels.reset();
    uniform_ = fill & kColourMask;
    // Another size is another picture: no earlier stamp tells what changed.
    logSize_ = 0;
    version_ = newStamp();
}

void Surface::fill(Pixel p) {
    // Pixels of our own are filled in place: pointers into them stay good.
    if (pixels_ && pixels_.use_count() == 1) {
        rowFill(pixels_->data(), int(pixels_->size()), p & kColourMask);
    } else {
        pixels_.reset();
        uniform_ = p & kColourMask;
    }
    touch();
}

void Surface::fillRect(int x, int y, int w, int h, Pixel p) {
    BlitArea a{x, y, x, y, w, h};
    if (!clipArea(a, width_, height_, width_, height_)) return;
    if (a.w == width_ && a.h == height_) return fill(p);
    for (int r = 0; r < a.h; ++r) rowFill(row(a.dy + r) + a.dx, a.w, p & kColourMask);
    touch(Rect{a.dx, a.dy, a.w, a.h});
}

void Surface::draw(const Surface& src, int x, int y) {
    if (!src.pixels_ && !pixels_ && src.uniform_ == uniform_) {  // one colour onto the same colour
        touch(Rect{x, y, src.width_, src.height_});
        return;
    }
    // A picture drawn over all of a surface of its own size: the two share its pixels.
    if (x == 0 && y == 0 && src.width_ == width_ && src.height_ == height_ && &src != this) {
        pixels_ = src.pixels_;
        uniform_ = src.uniform_;
        touch();
        return;
    }
    blit(*this, x, y, src.width(), src.height(), src, 0, 0, SRCCOPY);
}

void Surface::drawStretched(const Surface& src) {
    if (empty() || src.empty()) return;
    if (src.width() == width_ && src.height() == height_) return draw(src, 0, 0);
    std::vector<int> columns(static_cast<size_t>(width_));
    for (int x = 0; x < width_; ++x) columns[size_t(x)] = int(int64_t(x) * src.width() / width_);
    auto out = std::make_shared<std::vector<Pixel>>(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y) {
        const Pixel* s = src.row(int(int64_t(y) * src.height() / height_));
        Pixel* d = out->data() + size_t(y) * size_t(width_);
        for (int x = 0; x < width_; ++x) d[x] = s[columns[size_t(x)]];
    }
    pixels_ = std::move(out);
    touch();
}

int32_t blit(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, uint32_t rop,
             const PatternBrush* brush) {
    switch (rop) {
        case SRCCOPY: case NOTSRCCOPY: case SRCPAINT: case SRCAND: case MERGECOPY: break;
        default: return 0;
    }
    BlitArea a{x, y, sx, sy, w, h};
    if (!clipArea(a, dst.width(), dst.height(), src.width(), src.height())) return 1;

    // A blit within one surface whose rectangles overlap reads a copy, so every pixel sees the source
    // as it was before the blit (an in-place blit at the same place needs none: it reads each pixel once).
    const Surface* from = &src;
    Surface copy;
    bool inPlace = &src == &dst && a.dx == a.sx && a.dy == a.sy;
    if (&src == &dst && !inPlace && rectsOverlap(a)) {
        copy = Surface(a.w, a.h);
        for (int r = 0; r < a.h; ++r)
            std::memcpy(copy.row(r), src.row(a.sy + r) + a.sx, size_t(a.w) * sizeof(Pixel));
        from = &copy;
        a.sx = 0;
        a.sy = 0;
    }

    const PatternBrush& pattern = brush ? *brush : blackBrush();
    // Over all of a destination whose pixels are shared (with the front image that shows them): it takes
    // pixels of its own without copying the shared ones first, and an in-place operation reads those.
    std::shared_ptr<const std::vector<Pixel>> before;
    const bool whole = a.dx == 0 && a.dy == 0 && a.w == dst.width() && a.h == dst.height();
    if (whole && (inPlace ? rop == MERGECOPY || rop == NOTSRCCOPY : from != &dst && rop != SRCPAINT && rop != SRCAND))
        before = dst.rewriteWhole(inPlace);
    // Row pointers from the first row's: asking the surface for each row checks every time whether its
    // pixels are shared.
    Pixel* const dstTop = dst.row(a.dy) + a.dx;
    const Pixel* const srcTop = before && inPlace ? before->data() : from->row(a.sy) + a.sx;
    if (before) inPlace = false;
    const size_t dstStride = size_t(dst.width()), srcStride = size_t(from->width());
    for (int r = 0; r < a.h; ++r) {
        Pixel* d = dstTop + size_t(r) * dstStride;
        const Pixel* s = srcTop + size_t(r) * srcStride;
        switch (rop) {
            case SRCCOPY:
                if (!inPlace) std::memcpy(d, s, size_t(a.w) * sizeof(Pixel));
                break;
            case NOTSRCCOPY:
                if (inPlace) {
                    rowNotInPlace(d, a.w);
                } else {
                    rowNotCopy(d, s, a.w);
                }
                break;
            case SRCPAINT:
                if (!inPlace) rowPaint(d, s, a.w);
                break;
            case SRCAND:
                if (!inPlace) rowAnd(d, s, a.w);
                break;
            case MERGECOPY: {
                // The brush is anchored at the destination's top-left corner.
                const Pixel* cellRow = pattern.cell.data() + ((a.dy + r) & 7) * 8;
                Pixel phase[8];
                for (int k = 0; k < 8; ++k) phase[k] = cellRow[(a.dx + k) & 7];
                if (inPlace) {
                    rowMergeInPlace(d, a.w, phase);
                } else {
                    rowMerge(d, s, a.w, phase);
                }
                break;
            }
        }
    }
    dst.touch(Rect{a.dx, a.dy, a.w, a.h});
    return 1;
}

}  // namespace platform
