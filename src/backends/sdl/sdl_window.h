#pragma once
// One SDL window that shows a frame of logical pixels at a whole-pixel scale, or fitted to the window at the
// largest size of the frame's shape, through its window surface, in software, drawing again and sending to
// the screen only the parts of the frame said to have changed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/picture_scaler.h"
#include "platform/surface/surface.h"

struct SDL_Window;
struct SDL_Surface;

namespace platform::sdl {

class X11Framebuffer;

// The desktop entry's id, which docks and task bars match against a window's class (the entry's
// StartupWMClass says the same).
inline constexpr const char* kWindowClass = "org.morvane.Morvane";

class SdlWindow {
public:
    // Creates the window with a client area of frameWidth x frameHeight logical pixels at scale.
    // x, y: the window's top-left on the screen, or any SDL position constant. A hidden window is shown
    // later (SDL_ShowWindow), once the window manager's hints are on it.
    SdlWindow(const std::string& utf8Title, int x, int y, int frameWidth, int frameHeight, int scale, bool hidden = false);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool ok() const { return window_ != nullptr; }
    SDL_Window* window() const { return window_; }
    uint32_t id() const { return id_; }

    // What the window is to show, in logical pixels; push() puts it on the screen.
    Surface frame;
    // Say so after changing frame, all of it or a part (in frame pixels); push() does nothing until the
    // frame changed or the window was exposed, and then draws and sends only those parts.
    void frameChanged() { frameChanged(Rect{0, 0, frame.width(), frame.height()}); }
    void frameChanged(const Rect& part);
    // The part of the frame that the next push draws from source, pixel (x, y) of the part being pixel
    // (x - part.x + sourceX, y - part.y + sourceY) of it, source staying as it is until then; frame itself
    // is not drawn on there and holds its old pixels until refreshFrame() (without redrawFrame, the part
    // is copied into frame at once).
    void frameShows(const Rect& part, const Surface& source, int sourceX, int sourceY);
    // Draws what frame lacks of what the window shows through redrawFrame (which draws that part of the
    // frame as it is to be), and the parts still to be drawn from their sources then come from frame.
    // Whoever reads frame or draws on it calls this first; a push that draws all of the frame does so.
    void refreshFrame();
    bool frameStale() const { return !stale_.empty() || !fromSource_.empty(); }
    std::function<void(const Rect&)> redrawFrame;
    void push();
    // What the last push that sent anything sent, in frame pixels, and how many pushes sent anything.
    const std::vector<Rect>& lastPushed() const { return pushed_; }
    uint64_t pushCount() const { return pushCount_; }
    // The window surface was lost or exposed: draw all of it at the next push.
    void invalidate() { full_ = true; }
    // Whether a push sends its picture without waiting for the display's answer (X shared memory of our
    // own); the display's word that it took a picture then comes as an event, which takeCompletions()
    // takes away, true when it leaves no other event to look at.
    bool pushesWithoutAnswer() const { return shm_ != nullptr; }
    bool takeCompletions();
    bool awaitingCompletion() const;

    // Fullscreen on the desktop with black borders, at the largest whole factor that fits, or fitted when
    // that factor fills less than kWholeFillPercent of the screen's height.
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // The whole factor of the window when it is not full screen.
    void setWindowedScale(int scale);
    // A window size of no whole factor (fitted to the usable screen), until setWindowedScale.
    void setWindowedSize(int w, int h);
    int windowedScale() const { return windowedScale_; }
    // The whole factor in use; fitted, the whole part of the fit's.
    int scale() const { return scale_; }
    // Always fitted (full screen or not), and the filter of a fit that is not a whole factor.
    void setFit(bool always, ScaleFilter filter);
    // The picture's size and place in the window, in window pixels.
    Rect picture() const { return Rect{offX_, offY_, outW_, outH_}; }
    // The fraction of the screen's height a whole factor must fill, full screen, not to be fitted instead.
    static constexpr int kWholeFillPercent = 85;

    // Window pixels to frame pixels; false when the point lies on the black border.
    bool toFrame(int wx, int wy, int& fx, int& fy) const;
    // The icon of the window, magenta being transparent.
    void setIcon(const Surface& icon);

private:
    struct Target;
    void layout();
    bool target(Target& t);
    // Where drawRows reads the frame's pixels: frame pixel (x, y) is at `at`, the next row stride further.
    struct Source {
        const Pixel* at;
        size_t stride;
        int x, y;
        const Pixel* row(int fy, int fx) const {
            return at + ptrdiff_t(fy - y) * ptrdiff_t(stride) + ptrdiff_t(fx - x);
        }
    };
    void drawRows(const Target& t, int y0, int y1, int x0, int x1);
    void drawRows(const Target& t, const Source& from, int y0, int y1, int x0, int x1);
    void drawFittedRows(const Target& t, const Rect& out);
    // The window pixels a part of the frame shows on (not cut by the window).
    Rect onWindow(const Rect& part) const;

    SDL_Window* window_ = nullptr;
    uint32_t id_ = 0;
    int windowedScale_ = 1;
    int windowedW_ = 0, windowedH_ = 0;  // 0: the frame at windowedScale_
    int scale_ = 1;
    int offX_ = 0, offY_ = 0;
    int outW_ = 0, outH_ = 0;                // the picture in the window
    bool fitAlways_ = false;
    ScaleFilter filter_ = ScaleFilter::Sharp;
    std::unique_ptr<PictureScaler> scaler_;  // null: a whole factor
    int surfaceW_ = 0, surfaceH_ = 0;  // the window surface the layout was made for
    std::unique_ptr<X11Framebuffer> shm_;  // null: SDL's window surface
    bool sdlSurface_ = false;              // no shared memory of our own for this window
    bool fullscreen_ = false;
    bool full_ = true;
    int shownW_ = 0, shownH_ = 0;  // the frame size last drawn whole
    std::vector<Rect> damage_;      // the changed parts of frame not yet pushed
    struct FromSource {
        Rect part;
        const Surface* source;
        int x, y;
    };
    std::vector<FromSource> fromSource_;  // changed parts to be drawn from elsewhere at the next push
    std::vector<Rect> stale_;             // parts of frame that do not hold what the window shows
    static constexpr size_t kMaxStaleParts = 8;
    std::vector<Rect> pushed_;
    uint64_t pushCount_ = 0;
    std::vector<uint32_t> rowBuffer_;
    std::vector<uint32_t*> rowPointers_;  // the window rows of one frame row
};

}  // namespace platform::sdl
