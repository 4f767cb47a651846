#include "backends/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "backends/sdl/widgets.h"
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
    if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::layout() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    const int fw = std::max(frame.width(), 1), fh = std::max(frame.height(), 1);
    scale_ = fullscreen_ ? std::max(1, std::min(s->w / fw, s->h / fh)) : windowedScale_;
    offX_ = std::max(0, (s->w - fw * scale_) / 2);
    offY_ = std::max(0, (s->h - fh * scale_) / 2);
    surfaceW_ = s->w;
    surfaceH_ = s->h;
    full_ = true;
}

void SdlWindow::setFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        diagnosticf("cannot switch to fullscreen: %s", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    if (!on) SDL_SetWindowSize(window_, frame.width() * windowedScale_, frame.height() * windowedScale_);
    layout();
}

bool SdlWindow::toFrame(int wx, int wy, int& fx, int& fy) const {
    int dx = wx - offX_, dy = wy - offY_;
    // Floor division, so points left of or above the picture stay outside it.
    fx = dx >= 0 ? dx / scale_ : -((-dx + scale_ - 1) / scale_);
    fy = dy >= 0 ? dy / scale_ : -((-dy + scale_ - 1) / scale_);
    return fx >= 0 && fy >= 0 && fx < frame.width() && fy < frame.height();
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

void SdlWindow::frameChanged(const Rect& part) {
    const Rect r = part.intersect(Rect{0, 0, frame.width(), frame.height()});
    if (r.empty()) return;
    // A part inside one already waiting adds nothing; the compositor sends few, so a plain list will do.
    for (Rect& d : damage_) {
        if (d.unite(r) == d) return;
        if (r.unite(d) == r) {
            d = r;
            return;
        }
    }
    damage_.push_back(r);
}

namespace {

// One frame row widened scale times, with alpha or'd in. A fixed factor and blocks of eight pixels with a
// fixed count make vector code of it even at -O2, where GCC only vectorises loops it covers completely.
template <int kScale>
void widen(uint32_t* __restrict out, const uint32_t* __restrict src, int n, uint32_t alpha) {
    constexpr int kBlock = 8;
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int j = 0; j < kBlock * kScale; ++j) out[i * kScale + j] = alpha | src[i + j / kScale];
    for (; i < n; ++i)
        for (int k = 0; k < kScale; ++k) out[i * kScale + k] = alpha | src[i];
}

void widenRow(uint32_t* out, const uint32_t* src, int outW, int scale, uint32_t alpha) {
    const int whole = outW / scale;
    switch (scale) {
    case 1: widen<1>(out, src, whole, alpha); break;
    case 2: widen<2>(out, src, whole, alpha); break;
    case 3: widen<3>(out, src, whole, alpha); break;
    case 4: widen<4>(out, src, whole, alpha); break;
    default:
        for (int i = 0; i < whole; ++i)
            for (int k = 0; k < scale; ++k) out[i * scale + k] = alpha | src[i];
    }
    for (int i = whole * scale; i < outW; ++i) out[i] = alpha | src[whole];  // a block cut by the edge
}

}  // namespace

// Draws frame rows y0 … y1-1, columns x0 … x1-1, each pixel as a scale x scale block.
void SdlWindow::drawRows(SDL_Surface* s, int y0, int y1, int x0, int x1) {
    const uint32_t format = s->format->format;
    // RGB888 ignores the top byte, which frame pixels keep 0; ARGB8888 wants it opaque.
    const bool plain = format == SDL_PIXELFORMAT_RGB888;
    const bool direct = plain || format == SDL_PIXELFORMAT_ARGB8888;
    const uint32_t alpha = plain ? 0 : 0xFF000000u;
    const int outX0 = offX_ + x0 * scale_;
    const int outX1 = std::min(offX_ + x1 * scale_, s->w);
    if (outX1 <= outX0) return;
    const int outW = outX1 - outX0;
    const size_t bytes = size_t(outW) * 4;
    if (!direct) rowBuffer_.resize(size_t(outW));
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = y0; y < y1; ++y) {
        const Pixel* src = frame.row(y) + x0;
        // The first window row of the block is written straight from the frame; the others copy it.
        uint8_t* first = nullptr;
        for (int k = 0; k < scale_; ++k) {
            const int outY = offY_ + y * scale_ + k;
            if (outY < 0 || outY >= s->h) continue;
            uint8_t* dst = static_cast<uint8_t*>(s->pixels) + size_t(outY) * size_t(s->pitch) + size_t(outX0) * 4;
            if (!direct) {
                if (!first) widenRow(rowBuffer_.data(), src, outW, scale_, 0xFF000000u);
                dst = static_cast<uint8_t*>(s->pixels) + size_t(outY) * size_t(s->pitch) +
                      size_t(outX0) * s->format->BytesPerPixel;
                SDL_ConvertPixels(outW, 1, SDL_PIXELFORMAT_ARGB8888, rowBuffer_.data(), outW * 4, format, dst, s->pitch);
                first = dst;
            } else if (!first) {
                if (plain && scale_ == 1) std::memcpy(dst, src, bytes);
                else widenRow(reinterpret_cast<uint32_t*>(dst), src, outW, scale_, alpha);
                first = dst;
            } else {
                std::memcpy(dst, first, bytes);
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void SdlWindow::push() {
    if (!window_ || (damage_.empty() && !full_)) return;
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    // The window manager may resize us at any time (fullscreen comes and goes asynchronously).
    if (s->w != surfaceW_ || s->h != surfaceH_) layout();
    const int fw = frame.width(), fh = frame.height();
    pushed_.clear();
    ++pushCount_;
    if (full_ || shownW_ != fw || shownH_ != fh) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        drawRows(s, 0, fh, 0, fw);
        SDL_UpdateWindowSurface(window_);
        pushed_.push_back(Rect{0, 0, fw, fh});
        shownW_ = fw;
        shownH_ = fh;
        full_ = false;
        damage_.clear();
        return;
    }
    // Only the changed parts, scaled, and only those are sent to the screen.
    std::vector<SDL_Rect> rects;
    const Rect window{0, 0, s->w, s->h};
    for (const Rect& d : damage_) {
        drawRows(s, d.y, d.y + d.h, d.x, d.x + d.w);
        const Rect out = Rect{offX_ + d.x * scale_, offY_ + d.y * scale_, d.w * scale_, d.h * scale_}.intersect(window);
        if (!out.empty()) rects.push_back(SDL_Rect{out.x, out.y, out.w, out.h});
    }
    pushed_ = damage_;
    damage_.clear();
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

}  // namespace platform::sdl
