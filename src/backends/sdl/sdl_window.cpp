#include "backends/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "backends/sdl/x11_framebuffer.h"
#include "platform/window/widgets.h"
#include "platform/diagnostics.h"

namespace platform::sdl {

SdlWindow::SdlWindow(const std::string& utf8Title, int x, int y, int frameWidth, int frameHeight, int scale, bool hidden)
    : frame(frameWidth, frameHeight), windowedScale_(std::max(scale, 1)), scale_(windowedScale_) {
    window_ = SDL_CreateWindow(utf8Title.c_str(), x, y, frameWidth * scale_, frameHeight * scale_, hidden ? SDL_WINDOW_HIDDEN : 0);
    if (!window_) {
        diagnosticf("cannot create a window: %s", SDL_GetError());
        return;
    }
    id_ = SDL_GetWindowID(window_);
    layout();
}

SdlWindow::~SdlWindow() {
    shm_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

// Where push() draws: the window's pixels, SDL's surface (to be locked) or our shared memory.
struct SdlWindow::Target {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int w = 0, h = 0;
    uint32_t format = SDL_PIXELFORMAT_RGB888;
    int bytesPerPixel = 4;
    SDL_Surface* surface = nullptr;
};

void SdlWindow::layout() {
    int w = 0, h = 0;
    if (!sdlSurface_) {
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (w <= 0 || h <= 0) return;
        if (!shm_ || shm_->width() != w || shm_->height() != h) {
            shm_.reset();
            shm_ = X11Framebuffer::create(window_, w, h);
            sdlSurface_ = !shm_;
        }
    }
    if (!shm_) {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s) return;
        w = s->w;
        h = s->h;
    }
    const int fw = std::max(frame.width(), 1), fh = std::max(frame.height(), 1);
    const int whole = fullscreen_ ? std::max(1, std::min(w / fw, h / fh)) : windowedScale_;
    // The largest picture of the frame's shape, rounded to the nearest pixel in the longer direction.
    int fitW = w, fitH = h;
    if (int64_t(w) * fh <= int64_t(h) * fw) fitH = int((int64_t(2) * w * fh + fw) / (int64_t(2) * fw));
    else fitW = int((int64_t(2) * h * fw + fh) / (int64_t(2) * fh));
    const bool fitted = (fitAlways_ || (fullscreen_ && int64_t(whole) * fh * 100 < int64_t(h) * kWholeFillPercent)) &&
                        fitW >= fw && fitH >= fh && !(fitW % fw == 0 && fitH % fh == 0 && fitW / fw == fitH / fh);
    scaler_.reset();
    if (fitted) {
        scaler_ = std::make_unique<PictureScaler>(fw, fh, fitW, fitH, filter_);
        scale_ = std::max(1, std::min(fitW / fw, fitH / fh));
        outW_ = fitW;
        outH_ = fitH;
    } else {
        // Fitted to a whole factor exactly, or not fitted.
        scale_ = (fitAlways_ || fullscreen_) && fitW >= fw && fitH >= fh && fitW % fw == 0 && fitW / fw == fitH / fh
                     ? fitW / fw
                     : whole;
        outW_ = fw * scale_;
        outH_ = fh * scale_;
    }
    offX_ = std::max(0, (w - outW_) / 2);
    offY_ = std::max(0, (h - outH_) / 2);
    surfaceW_ = w;
    surfaceH_ = h;
    full_ = true;
}

bool SdlWindow::target(Target& t) {
    // The window manager may resize us at any time (fullscreen comes and goes asynchronously).
    if (!sdlSurface_) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (!shm_ || w != surfaceW_ || h != surfaceH_) layout();
        if (shm_) {
            t.pixels = shm_->pixelsToWrite();
            t.pitch = shm_->pitch();
            t.w = shm_->width();
            t.h = shm_->height();
            return true;
        }
    }
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    if (s->w != surfaceW_ || s->h != surfaceH_) layout();
    t.pixels = static_cast<uint8_t*>(s->pixels);
    t.pitch = s->pitch;
    t.w = s->w;
    t.h = s->h;
    t.format = s->format->format;
    t.bytesPerPixel = s->format->BytesPerPixel;
    t.surface = s;
    return true;
}

bool SdlWindow::takeCompletions() { return shm_ && shm_->takeCompletions(); }
bool SdlWindow::awaitingCompletion() const { return shm_ && shm_->awaitingCompletion(); }

void SdlWindow::setFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        diagnosticf("cannot switch to fullscreen: %s", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    if (!on && windowedW_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    else if (!on) SDL_SetWindowSize(window_, frame.width() * windowedScale_, frame.height() * windowedScale_);
    layout();
}

void SdlWindow::setWindowedSize(int w, int h) {
    if (!window_ || w < 1 || h < 1) return;
    windowedW_ = w;
    windowedH_ = h;
    if (!fullscreen_) SDL_SetWindowSize(window_, w, h);
    layout();
}

void SdlWindow::setWindowedScale(int scale) {
    if (!window_ || scale < 1 || (scale == windowedScale_ && windowedW_ == 0)) return;
    windowedScale_ = scale;
    windowedW_ = windowedH_ = 0;
    if (!fullscreen_) SDL_SetWindowSize(window_, frame.width() * windowedScale_, frame.height() * windowedScale_);
    layout();
}

void SdlWindow::setFit(bool always, ScaleFilter filter) {
    if (always == fitAlways_ && filter == filter_) return;
    fitAlways_ = always;
    filter_ = filter;
    if (window_) layout();
}

bool SdlWindow::toFrame(int wx, int wy, int& fx, int& fy) const {
    int dx = wx - offX_, dy = wy - offY_;
    if (scaler_) {
        // The frame pixel under the window pixel's centre: the one the picture shows there; outside it (a
        // drag beyond the picture), as far beyond the frame's edge.
        auto map = [](int d, int frameSize, int size) {
            if (d >= 0 && d < size) return ScaleAxis::under(d, frameSize, size);
            const int64_t at = int64_t(d) * frameSize;
            return int(at >= 0 ? at / size : -((-at + size - 1) / size));
        };
        fx = map(dx, frame.width(), outW_);
        fy = map(dy, frame.height(), outH_);
        return fx >= 0 && fy >= 0 && fx < frame.width() && fy < frame.height();
    }
    // Floor division, so points left of or above the picture stay outside it.
    fx = dx >= 0 ? dx / scale_ : -((-dx + scale_ - 1) / scale_);
    fy = dy >= 0 ? dy / scale_ : -((-dy + scale_ - 1) / scale_);
    return fx >= 0 && fy >= 0 && fx < frame.width() && fy < frame.height();
}

Rect SdlWindow::onWindow(const Rect& part) const {
    if (!scaler_) return Rect{offX_ + part.x * scale_, offY_ + part.y * scale_, part.w * scale_, part.h * scale_};
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    scaler_->columns().windowSpan(part.x, part.x + part.w, x0, x1);
    scaler_->rows().windowSpan(part.y, part.y + part.h, y0, y1);
    return Rect{offX_ + x0, offY_ + y0, x1 - x0, y1 - y0};
}

void SdlWindow::setIcon(const Surface& icon) {
    if (!window_ || icon.empty()) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, icon.width(), icon.height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    for (int y = 0; y < icon.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        for (int x = 0; x < icon.width(); ++x) {
            Pixel p = icon.at(x, y);
            row[x] = p == kTransparentKey ? 0 : (0xFF000000u | p);
        }
    }
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

namespace {

// A part inside one already listed adds nothing; the compositor sends few, so a plain list will do.
void addPart(std::vector<Rect>& parts, const Rect& r) {
    for (Rect& d : parts) {
        if (d.unite(r) == d) return;
        if (r.unite(d) == r) {
            d = r;
            return;
        }
    }
    parts.push_back(r);
}

}  // namespace

void SdlWindow::frameChanged(const Rect& part) {
    const Rect r = part.intersect(Rect{0, 0, frame.width(), frame.height()});
    if (!r.empty()) addPart(damage_, r);
}

void SdlWindow::frameShows(const Rect& part, const Surface& source, int sourceX, int sourceY) {
    const Rect r = part.intersect(Rect{0, 0, frame.width(), frame.height()});
    if (r.empty()) return;
    const int x = sourceX + (r.x - part.x), y = sourceY + (r.y - part.y);
    if (!redrawFrame) {
        // Nobody could draw the frame there later: it takes the pixels now.
        for (int row = 0; row < r.h; ++row) std::copy_n(source.row(y + row) + x, r.w, frame.row(r.y + row) + r.x);
        frame.touch(r);
        return frameChanged(r);
    }
    fromSource_.push_back(FromSource{r, &source, x, y});
}

void SdlWindow::refreshFrame() {
    if (!redrawFrame) return;
    for (const Rect& r : stale_) redrawFrame(r);
    for (const FromSource& p : fromSource_) {
        redrawFrame(p.part);
        frameChanged(p.part);
    }
    stale_.clear();
    fromSource_.clear();
}

namespace {

// Writes one frame row, n pixels from src, widened kScale times with alpha or'd in, to each of the rows
// window rows at out (each the blocks' row at that height): every source pixel is read once and every
// window pixel written once, straight from registers (a widening loop that GCC turned into one load per
// window pixel, then copies of that row, cost a fade step a quarter more at scale 3). Stores that bypass
// the cache, measured too, were slower at scale 1 and no faster at 2 and 3.
#if defined(__SSE2__)
template <int kScale>
void widenRows(uint32_t* const* out, int rows, const uint32_t* src, int n, uint32_t alpha) {
    const __m128i a = _mm_set1_epi32(int(alpha));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), a);
        __m128i o[kScale];
        if constexpr (kScale == 1) {
            o[0] = v;
        } else if constexpr (kScale == 2) {
            o[0] = _mm_unpacklo_epi32(v, v);
            o[1] = _mm_unpackhi_epi32(v, v);
        } else if constexpr (kScale == 3) {
            o[0] = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0));
            o[1] = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1));
            o[2] = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2));
        } else {
            static_assert(kScale == 4);
            o[0] = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0));
            o[1] = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1));
            o[2] = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2));
            o[3] = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
        }
        for (int r = 0; r < rows; ++r) {
            auto* d = reinterpret_cast<__m128i*>(out[r] + size_t(i) * kScale);
            for (int k = 0; k < kScale; ++k) _mm_storeu_si128(d + k, o[k]);
        }
    }
    for (; i < n; ++i)
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < kScale; ++k) out[r][i * kScale + k] = alpha | src[i];
}
#endif

void widenRowsAnyScale(uint32_t* const* out, int rows, const uint32_t* src, int n, int scale, uint32_t alpha) {
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < scale; ++k) out[r][i * scale + k] = alpha | src[i];
}

// outW window pixels of each row: whole blocks, then a block cut by the window's edge.
void widenRows(uint32_t* const* out, int rows, const uint32_t* src, int outW, int scale, uint32_t alpha) {
    const int whole = outW / scale;
    switch (scale) {
#if defined(__SSE2__)
    case 1: widenRows<1>(out, rows, src, whole, alpha); break;
    case 2: widenRows<2>(out, rows, src, whole, alpha); break;
    case 3: widenRows<3>(out, rows, src, whole, alpha); break;
    case 4: widenRows<4>(out, rows, src, whole, alpha); break;
#endif
    default: widenRowsAnyScale(out, rows, src, whole, scale, alpha);
    }
    for (int r = 0; r < rows; ++r)
        for (int i = whole * scale; i < outW; ++i) out[r][i] = alpha | src[whole];
}

}  // namespace

// Draws frame rows y0 … y1-1, columns x0 … x1-1, each pixel as a scale x scale block.
void SdlWindow::drawRows(const Target& t, int y0, int y1, int x0, int x1) {
    if (scaler_) return drawFittedRows(t, onWindow(Rect{x0, y0, x1 - x0, y1 - y0}));
    const Surface& shown = frame;  // read only: a shared or one-colour frame stays so
    drawRows(t, Source{shown.row(0), size_t(shown.width()), 0, 0}, y0, y1, x0, x1);
}

// The same at a whole factor, the pixels read from `from`.
void SdlWindow::drawRows(const Target& t, const Source& from, int y0, int y1, int x0, int x1) {
    const uint32_t format = t.format;
    // RGB888 ignores the top byte, which frame pixels keep 0; ARGB8888 wants it opaque.
    const bool plain = format == SDL_PIXELFORMAT_RGB888;
    const bool direct = plain || format == SDL_PIXELFORMAT_ARGB8888;
    const uint32_t alpha = plain ? 0 : 0xFF000000u;
    const int outX0 = offX_ + x0 * scale_;
    const int outX1 = std::min(offX_ + x1 * scale_, t.w);
    if (outX1 <= outX0) return;
    const int outW = outX1 - outX0;
    const size_t bytes = size_t(outW) * 4;
    if (!direct) rowBuffer_.resize(size_t(outW));
    rowPointers_.resize(size_t(scale_));
    SDL_Surface* const s = t.surface;
    if (s && SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    uint8_t* const pixels = s ? static_cast<uint8_t*>(s->pixels) : t.pixels;
    for (int y = y0; y < y1; ++y) {
        const Pixel* src = from.row(y, x0);
        // The window rows of this frame row's blocks that lie inside the window.
        const int top = offY_ + y * scale_;
        const int k0 = std::max(0, -top), k1 = std::min(scale_, t.h - top);
        if (k1 <= k0) continue;
        auto windowRow = [&](int k) {
            return pixels + size_t(top + k) * size_t(t.pitch) + size_t(outX0) * size_t(t.bytesPerPixel);
        };
        if (!direct) {
            uint32_t* buffer = rowBuffer_.data();
            widenRows(&buffer, 1, src, outW, scale_, 0xFF000000u);
            for (int k = k0; k < k1; ++k)
                SDL_ConvertPixels(outW, 1, SDL_PIXELFORMAT_ARGB8888, buffer, outW * 4, format, windowRow(k),
                                  t.pitch);
        } else if (plain && scale_ == 1) {
            std::memcpy(windowRow(0), src, bytes);
        } else {
            for (int k = k0; k < k1; ++k) rowPointers_[size_t(k - k0)] = reinterpret_cast<uint32_t*>(windowRow(k));
            widenRows(rowPointers_.data(), k1 - k0, src, outW, scale_, alpha);
        }
    }
    if (s && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Draws the window pixels out (inside the picture) of the fitted frame.
void SdlWindow::drawFittedRows(const Target& t, const Rect& out) {
    const Rect r = out.intersect(Rect{0, 0, t.w, t.h});
    if (r.empty()) return;
    const bool plain = t.format == SDL_PIXELFORMAT_RGB888;
    const bool direct = plain || t.format == SDL_PIXELFORMAT_ARGB8888;
    const uint32_t alpha = plain ? 0 : 0xFF000000u;
    if (!direct) rowBuffer_.resize(size_t(r.w));
    SDL_Surface* const s = t.surface;
    if (s && SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    uint8_t* const pixels = s ? static_cast<uint8_t*>(s->pixels) : t.pixels;
    const Surface& shown = frame;  // read only: a shared or one-colour frame stays so
    const uint32_t* source = shown.row(0);
    scaler_->restart();
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* row = pixels + size_t(y) * size_t(t.pitch) + size_t(r.x) * size_t(t.bytesPerPixel);
        uint32_t* to = direct ? reinterpret_cast<uint32_t*>(row) : rowBuffer_.data();
        scaler_->drawRow(source, shown.width(), y - offY_, r.x - offX_, r.x - offX_ + r.w, direct ? alpha : 0xFF000000u, to);
        if (!direct) SDL_ConvertPixels(r.w, 1, SDL_PIXELFORMAT_ARGB8888, to, r.w * 4, t.format, row, t.pitch);
    }
    if (s && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void SdlWindow::push() {
    if (!window_ || (damage_.empty() && fromSource_.empty() && !full_)) return;
    Target t;
    if (!target(t)) return;
    const int fw = frame.width(), fh = frame.height();
    pushed_.clear();
    ++pushCount_;
    const bool whole = full_ || shownW_ != fw || shownH_ != fh;
    // A fitted picture mixes pixels across a part's edges, which only the frame holds side by side.
    if (whole || scaler_) refreshFrame();
    if (whole) {
        // Black borders only where the scaled frame leaves some (full screen).
        if (offX_ > 0 || offY_ > 0 || outW_ < t.w || outH_ < t.h) {
            if (t.surface) SDL_FillRect(t.surface, nullptr, SDL_MapRGB(t.surface->format, 0, 0, 0));
            else std::memset(t.pixels, 0, size_t(t.pitch) * size_t(t.h));
        }
        drawRows(t, 0, fh, 0, fw);
        if (shm_) {
            const X11Framebuffer::Part all{0, 0, t.w, t.h};
            shm_->put(&all, 1);
        } else {
            SDL_UpdateWindowSurface(window_);
        }
        pushed_.push_back(Rect{0, 0, fw, fh});
        shownW_ = fw;
        shownH_ = fh;
        full_ = false;
        damage_.clear();
        return;
    }
    // Only the changed parts, scaled, and only those are sent to the screen: those drawn from elsewhere
    // first, as what was drawn on the frame after them goes over them.
    std::vector<SDL_Rect> rects;
    const Rect window{0, 0, t.w, t.h};
    auto send = [&](const Rect& d) {
        const Rect out = onWindow(d).intersect(window);
        if (!out.empty()) rects.push_back(SDL_Rect{out.x, out.y, out.w, out.h});
        pushed_.push_back(d);
    };
    for (const FromSource& p : fromSource_) {
        const Rect& d = p.part;
        drawRows(t, Source{p.source->row(p.y) + p.x, size_t(p.source->width()), d.x, d.y}, d.y, d.y + d.h, d.x,
                 d.x + d.w);
        send(d);
        addPart(stale_, d);
    }
    fromSource_.clear();
    // Typed glyphs drawn from the text window add a part each: past a few, one that holds them all.
    if (stale_.size() > kMaxStaleParts) {
        Rect all;
        for (const Rect& r : stale_) all = all.unite(r);
        stale_.assign(1, all);
    }
    for (const Rect& d : damage_) {
        drawRows(t, d.y, d.y + d.h, d.x, d.x + d.w);
        send(d);
    }
    damage_.clear();
    if (rects.empty()) return;
    if (shm_) {
        std::vector<X11Framebuffer::Part> parts;
        for (const SDL_Rect& r : rects) parts.push_back(X11Framebuffer::Part{r.x, r.y, r.w, r.h});
        shm_->put(parts.data(), int(parts.size()));
    } else {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    }
}

}  // namespace platform::sdl
