#include "backends/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "backends/sdl/widgets.h"
#include "platform/diagnostics.h"

namespace platform::sdl {

SdlWindow::SdlWindow(const std::string& utf8Title, int x, int y, int frameWidth, int frameHeight, int scale)
    : frame(frameWidth, frameHeight), windowedScale_(std::max(scale, 1)), scale_(windowedScale_) {
    window_ = SDL_CreateWindow(utf8Title.c_str(), x, y, frameWidth * scale_, frameHeight * scale_, 0);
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

bool SdlWindow::isDirect(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
}

// Draws frame rows y0 … y1-1, columns x0 … x1-1, each pixel as a scale x scale block.
void SdlWindow::drawRows(int y0, int y1, int x0, int x1) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    const bool direct = isDirect(s);
    const int outX0 = offX_ + x0 * scale_;
    const int outX1 = std::min(offX_ + x1 * scale_, s->w);
    if (outX1 <= outX0) return;
    const int outW = outX1 - outX0;
    rowBuffer_.resize(size_t(outW));
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = y0; y < y1; ++y) {
        const Pixel* src = frame.row(y) + x0;
        if (scale_ == 1) {
            for (int i = 0; i < outW; ++i) rowBuffer_[size_t(i)] = 0xFF000000u | src[i];
        } else {
            for (int i = 0; i < outW; ++i) rowBuffer_[size_t(i)] = 0xFF000000u | src[i / scale_];
        }
        for (int k = 0; k < scale_; ++k) {
            int outY = offY_ + y * scale_ + k;
            if (outY < 0 || outY >= s->h) continue;
            uint8_t* dst = static_cast<uint8_t*>(s->pixels) + size_t(outY) * size_t(s->pitch) +
                           size_t(outX0) * s->format->BytesPerPixel;
            if (direct) std::memcpy(dst, rowBuffer_.data(), size_t(outW) * 4);
            else SDL_ConvertPixels(outW, 1, SDL_PIXELFORMAT_ARGB8888, rowBuffer_.data(), outW * 4, s->format->format, dst, s->pitch);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Where frame row y lies in the window surface, at frame column 0; nullptr when the row is off it.
const uint32_t* SdlWindow::shownRow(SDL_Surface* s, int y) const {
    const int outY = offY_ + y * scale_;
    if (outY < 0 || outY >= s->h) return nullptr;
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(outY) * size_t(s->pitch)) + offX_;
}

void SdlWindow::push() {
    if (!window_ || (!changed_ && !full_)) return;
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    // The window manager may resize us at any time (fullscreen comes and goes asynchronously).
    if (s->w != surfaceW_ || s->h != surfaceH_) layout();
    changed_ = false;
    const int fw = frame.width(), fh = frame.height();
    // A 32-bit window surface is itself the record of what is shown; other formats keep a copy.
    const bool direct = isDirect(s);
    if (full_ || shownW_ != fw || shownH_ != fh) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        drawRows(0, fh, 0, fw);
        SDL_UpdateWindowSurface(window_);
        if (direct) shown_ = Surface();
        else shown_ = frame;
        shownW_ = fw;
        shownH_ = fh;
        full_ = false;
        return;
    }
    // The columns that reach the window surface.
    const int visibleW = std::clamp((s->w - offX_ + scale_ - 1) / scale_, 0, fw);
    // The changed columns of frame row y as [l, r); l == r when none changed.
    auto changedSpan = [&](int y, int& l, int& r) {
        const Pixel* a = frame.row(y);
        l = r = 0;
        if (!direct) {
            const Pixel* b = shown_.row(y);
            while (l < fw && a[l] == b[l]) ++l;
            if (l == fw) return;
            r = fw;
            while (r > l && a[r - 1] == b[r - 1]) --r;
            std::memcpy(shown_.row(y), a, size_t(fw) * sizeof(Pixel));
            return;
        }
        const uint32_t* b = shownRow(s, y);
        if (!b) return;
        const size_t step = size_t(scale_);
        while (l < visibleW && a[l] == (b[size_t(l) * step] & 0x00FFFFFFu)) ++l;
        if (l == visibleW) return;
        r = visibleW;
        while (r > l && a[r - 1] == (b[size_t(r - 1) * step] & 0x00FFFFFFu)) --r;
    };
    // Bands of changed rows, each narrowed to the columns that changed in it.
    std::vector<SDL_Rect> rects;
    int y = 0;
    while (y < fh) {
        int l, r;
        changedSpan(y, l, r);
        if (l == r) {
            ++y;
            continue;
        }
        int start = y, left = l, right = r;
        for (++y; y < fh; ++y) {
            changedSpan(y, l, r);
            if (l == r) break;
            left = std::min(left, l);
            right = std::max(right, r);
        }
        drawRows(start, y, left, right);
        rects.push_back(SDL_Rect{offX_ + left * scale_, offY_ + start * scale_, (right - left) * scale_, (y - start) * scale_});
    }
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

}  // namespace platform::sdl
