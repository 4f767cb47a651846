#include "backends/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/audio/audio_system.h"
#include "platform/window/menu_bar.h"
#include "platform/window/message_box.h"
#include "backends/sdl/sdl_gamepad.h"
#include "backends/sdl/sdl_window.h"
#include "platform/window/widgets.h"
#include "backends/sdl/x11_connection.h"
#include "platform/window/compositor.h"
#include "platform/diagnostics.h"
#include "platform/window/hit_test.h"
#include "platform/text/text_codec.h"

namespace platform {

using sdl::SdlWindow;

namespace {

// The virtual key code of the toolkit for an SDL key; 0 for keys it has no code for.
int virtualKey(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return int(sym - SDLK_a) + KeyA;
    if (sym >= SDLK_0 && sym <= SDLK_9) return int(sym - SDLK_0) + Key0;
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return int(sym - SDLK_F1) + KeyF1;
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return int(sym - SDLK_KP_1) + KeyPad1;
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyReturn;
    case SDLK_SPACE: return KeySpace;
    case SDLK_ESCAPE: return KeyEscape;
    case SDLK_BACKSPACE: return KeyBack;
    case SDLK_TAB: return KeyTab;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return KeyControl;
    case SDLK_LALT:
    case SDLK_RALT: return KeyAlt;
    case SDLK_PAUSE: return KeyPause;
    case SDLK_CAPSLOCK: return KeyCapital;
    case SDLK_PAGEUP: return KeyPageUp;
    case SDLK_PAGEDOWN: return KeyPageDown;
    case SDLK_END: return KeyEnd;
    case SDLK_HOME: return KeyHome;
    case SDLK_LEFT: return KeyLeft;
    case SDLK_UP: return KeyUp;
    case SDLK_RIGHT: return KeyRight;
    case SDLK_DOWN: return KeyDown;
    case SDLK_INSERT: return KeyInsert;
    case SDLK_DELETE: return KeyDelete;
    case SDLK_KP_0: return KeyPad0;
    case SDLK_KP_MULTIPLY: return KeyMultiply;
    case SDLK_KP_PLUS: return KeyAdd;
    case SDLK_KP_MINUS: return KeySubtract;
    case SDLK_KP_PERIOD: return KeyDecimal;
    case SDLK_KP_DIVIDE: return KeyDivide;
    default: return 0;
    }
}

// The shift state of the toolkit: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Uint16 mod) {
    return ((mod & KMOD_SHIFT) ? ShiftMaskShift : 0) | ((mod & KMOD_CTRL) ? ShiftMaskCtrl : 0) |
           ((mod & KMOD_ALT) ? ShiftMaskAlt : 0);
}

SDL_Cursor* makeCursor(const Surface& image) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width(), image.height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        for (int x = 0; x < image.width(); ++x) {
            Pixel p = image.at(x, y);
            row[x] = p == kTransparentKey ? 0 : (0xFF000000u | p);
        }
    }
    SDL_Cursor* c = SDL_CreateColorCursor(s, 0, 0);  // the tip is the upper-left pixel
    SDL_FreeSurface(s);
    return c;
}

constexpr uint64_t kShortWaitMs = 20;
constexpr uint64_t kPumpIntervalMs = 8;
// On X11 the connection is read when it has data, when Xlib holds events it read with a reply, when another
// thread or a signal wakes the wait, and at least this often for anything else SDL may queue itself. Each
// look costs about 0.1 ms, so looking every 50 ms was most of the idle cost of a muted game.
constexpr uint64_t kSafetyPumpMs = 1000;
// A pad's events come only when SDL is asked for events (its devices are not the X connection): while one is
// plugged in, SDL is asked at least this often.
constexpr uint64_t kPadPollMs = 16;
// Timers on a clock finer than this tick several times in one frame of the display (16 ms at 60 Hz): what
// they draw is sent at most once a frame. The window's own clock of 15.625 ms sends every tick.
constexpr uint32_t kPacedClockMicros = 15000;
constexpr uint64_t kFrameMs = 16;

// SDL turns SIGINT and SIGTERM into SDL_QUIT; SIGHUP (the terminal that started us was closed) asks the
// same and is turned into the same here. The handler only notes it; the next pump acts on it.
volatile sig_atomic_t hangupPending = 0;
void noteHangup(int) { hangupPending = 1; }

// The host whose game saves when the display connection is lost (Xlib's handler has no user pointer).
SdlHost* displayHost = nullptr;
constexpr const char* kDisplayLost = "the connection to the display was lost";
// How long a window manager may take to say how wide its frame is.
constexpr int kFrameAnswerMs = 500;

// The first push button has the focus, as in a dialog whose only focusable control it is: clicks it. False
// when the form has none.
bool pushFocusedButton(Form& form) {
    for (Control* c : form.children())
        if (auto* b = dynamic_cast<CommandButton*>(c); b && b->visible() && b->enabled()) {
            if (b->onClick) b->onClick();
            return true;
        }
    return false;
}

int countButtons(const Form& form) {
    int n = 0;
    for (const Control* c : form.children())
        if (auto* b = dynamic_cast<const CommandButton*>(c); b && b->visible() && b->enabled()) ++n;
    return n;
}

InputEvent inputAt(InputEvent::Kind kind, int x, int y, Form* form = nullptr) {
    InputEvent e{kind};
    e.x = x;
    e.y = y;
    e.form = form;
    return e;
}

}  // namespace

struct SdlHost::Impl {
    explicit Impl(SdlHost& h, const SdlHostOptions& o) : host(h), options(o), pads(o.padBindings) {}

    SdlHost& host;
    SdlHostOptions options;
    bool video = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::unique_ptr<AudioSystem> audio;
    int scale = 1;

    // The main window.
    Form* main = nullptr;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<MenuBar> menu;
    int menuHeight = 0;
    uint64_t shownChange = std::numeric_limits<uint64_t>::max();
    uint64_t shownSurface = 0, shownMenu = 0;
    Compositor compositor;  // draws again only what changed on the main window
    // The note and the mark over the main window: each one's picture, where it was last drawn, and which
    // note (or mark version) that was.
    struct Layer {
        Surface image;
        Rect rect;
        uint64_t shown = 0;
    };
    Layer note, markLayer;
    // What of the overlay the frame shows: its version (0: none) and where it lies in the frame.
    uint64_t shownOverlay = 0;
    Rect overlayRect;
    bool menuCapture = false;  // the menu took a press, so the release is its too
    bool queueJustSeenEmpty = false;
    uint64_t lastPump = 0;
    int xfd = -1;           // the X connection, when there is one
    int wakeRead = -1, wakeWrite = -1;  // a pipe another thread writes to, to end the wait for the display
    bool mainFramed = false;  // a window manager framed the main window, with these extents
    sdl::FrameExtents mainExtents;
    bool pumpSoon = true;   // something may wait in Xlib's own buffer (after a present, say)
    bool displayJustSeenQuiet = false;  // the wait just ran out watching the X connection
    uint64_t lastSent = 0;  // when the main window last sent a picture, in nowMs()

    struct sigaction oldHangup {};
    bool ownHangup = false;

    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* choice = nullptr;
    Cursor cursor = Cursor::Arrow;

    sdl::Pads pads;
    std::unique_ptr<sdl::VirtualPadFeed> padFeed;
    // While the pad is used the pointer is hidden; it comes back when the mouse moves from where it was.
    bool pointerHidden = false;
    int hiddenAtX = 0, hiddenAtY = 0;

    // Second windows shown modally, innermost last.
    struct Modal {
        Form* form;
        std::unique_ptr<SdlWindow> window;
        uint64_t shownChange = std::numeric_limits<uint64_t>::max();
        uint64_t shownSurface = 0;
        Compositor compositor;
    };
    std::vector<std::unique_ptr<Modal>> modals;

    // The message box being shown.
    struct Box {
        MessageBoxView view;
        std::unique_ptr<SdlWindow> window;
        int answer = -1;
        uint64_t shown = 0;
    };
    Box* box = nullptr;

    bool mainBlocked() const { return box != nullptr || !modals.empty(); }

    void setCursor(Cursor c) {
        if (c == cursor) return;
        cursor = c;
        SDL_Cursor* sc = c == Cursor::Choice && choice ? choice : arrow;
        if (sc) SDL_SetCursor(sc);
    }

    int autoScale(int fw, int fh) const {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
        // The window manager's frame is outside our window: leave room for the classic one.
        const int frameW = 2 * Form::kFrame, frameH = 2 * Form::kFrame + Form::kCaption;
        int s = 1;
        while (fw * (s + 1) + frameW <= usable.w && fh * (s + 1) + frameH <= usable.h) ++s;
        return s;
    }

    Modal* modalFor(uint32_t id) {
        for (auto& m : modals)
            if (m->window->id() == id) return m.get();
        return nullptr;
    }

    void handle(const SDL_Event& ev);
    void padAction(PadAction action);
    void hidePointer();
    void showPointerIfMoved();
    void endRequested();
    void handleMain(const SDL_Event& ev);
    void handleModal(Modal& m, const SDL_Event& ev);
    void handleBox(const SDL_Event& ev);
    void present();
    // Pushes the main window with the note over it, if one is up (frameRedrawn: the frame was drawn on).
    void pushWithNote(bool frameRedrawn);
    void waitUntil(uint64_t due);

    // Shows a window made hidden where a window manager frames it: its hints first, then its frame centred
    // on `around` (screen pixels), the frame being known before the window appears where the window
    // manager answers for it. Without a window manager the window stays where it was made. Returns
    // whether the frame is known, with its extents.
    static bool showPlaced(SDL_Window* w, SDL_Window* owner, const sdl::WindowManagerHints& hints, const SDL_Rect& around,
                           sdl::FrameExtents& extents) {
        sdl::setWindowManagerHints(w, owner, hints);
        if (owner) SDL_SetWindowModalFor(w, owner);
        const bool managed = sdl::windowManagerRunning(w);
        int cw = 0, ch = 0;
        SDL_GetWindowSize(w, &cw, &ch);
        auto place = [&] {
            sdl::moveFrame(w, around.x + (around.w - (cw + extents.left + extents.right)) / 2,
                           around.y + (around.h - (ch + extents.top + extents.bottom)) / 2);
        };
        // Only what the window manager says it does is waited for (Weston's, for one, tells no extents).
        bool known = managed && sdl::windowManagerSupports(w, "_NET_REQUEST_FRAME_EXTENTS") &&
                     sdl::frameExtents(w, extents, kFrameAnswerMs, true);
        if (known) place();
        SDL_ShowWindow(w);
        // One that does not answer the question may still set the extents when it frames the window.
        if (managed && !known && sdl::windowManagerSupports(w, "_NET_FRAME_EXTENTS") &&
            (known = sdl::frameExtents(w, extents, kFrameAnswerMs, false)))
            place();
        return known;
    }

    // What a dialog is centred on: the main window with its frame (the screen when it is full screen or
    // there is none).
    SDL_Rect dialogCentre() const {
        SDL_Rect r{0, 0, 1024, 768};
        SDL_GetDisplayBounds(0, &r);
        if (!window || window->fullscreen()) return r;
        SDL_GetWindowPosition(window->window(), &r.x, &r.y);
        SDL_GetWindowSize(window->window(), &r.w, &r.h);
        if (mainFramed) {
            sdl::FrameExtents e = mainExtents;
            sdl::frameExtents(window->window(), e, 0, false);  // as the frame is now
            r = {r.x - e.left, r.y - e.top, r.w + e.left + e.right, r.h + e.top + e.bottom};
        }
        return r;
    }

    // A dialog without a minimise button that was minimised all the same (some window managers keep the
    // button whatever the hints say, and minimise the main window with it) comes back at once: while it is
    // open nothing else of the program can be used.
    static void unminimise(SDL_Window* w) {
        SDL_RestoreWindow(w);
        SDL_RaiseWindow(w);
        // SDL maps the window again only if it is unmapped by now, and a window manager that announced the
        // minimise may not have unmapped it yet: then it would stay minimised.
        sdl::activateWindow(w);
    }

    // Without a window manager nobody hands the keyboard back when a modal window goes away.
    void giveBackFocus() {
        SDL_Window* to = !modals.empty() ? modals.back()->window->window() : window ? window->window() : nullptr;
        if (!to) return;
        SDL_RaiseWindow(to);
        SDL_SetWindowInputFocus(to);
    }
};

// A pad's action goes where a key would: the message box, the innermost modal window, the open menu, or
// the game, the backlog over it first. B is Cancel in every dialog; X opens the menu bar as F10 does.
void SdlHost::Impl::padAction(PadAction action) {
    hidePointer();
    const int vk = padKey(action);
    if (box) {
        if (const int answer = box->view.key(vk); answer > 0) box->answer = answer;
        return;
    }
    if (!modals.empty()) {
        Modal& m = *modals.back();
        if (action == PadAction::Go) {
            pushFocusedButton(*m.form);
        } else if (action == PadAction::TextMode) {
            // Cancel: the close box's, or the only button of a window that has nothing else (the about box's OK).
            if (m.form->controlBox) {
                InputEvent e{InputEvent::Kind::Close};
                e.form = m.form;
                host.loop().post(e);
            } else if (countButtons(*m.form) == 1) {
                pushFocusedButton(*m.form);
            }
        }
        return;
    }
    if (menu && (menu->isOpen() || action == PadAction::Menu)) {
        MenuItem* chosen = nullptr;
        menu->key(vk, false, chosen);
        if (chosen) {
            InputEvent e{InputEvent::Kind::Menu};
            e.item = chosen;
            host.loop().post(e);
        }
        return;
    }
    if (action == PadAction::Menu) return;
    // As the key it stands for, so that what is over the game (the backlog) takes it first.
    InputEvent e{vk ? InputEvent::Kind::KeyDown : InputEvent::Kind::Pad};
    e.key = vk;
    e.pad = action;
    host.loop().post(e);
}

void SdlHost::Impl::hidePointer() {
    if (pointerHidden) return;
    pointerHidden = true;
    SDL_GetGlobalMouseState(&hiddenAtX, &hiddenAtY);
    SDL_ShowCursor(SDL_DISABLE);
}

// A window that appears under a still pointer reports a motion too; only a pointer moved brings it back.
void SdlHost::Impl::showPointerIfMoved() {
    if (!pointerHidden) return;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    if (x == hiddenAtX && y == hiddenAtY) return;
    pointerHidden = false;
    SDL_ShowCursor(SDL_ENABLE);
}

// The system asks us to end (a signal): a message box on screen gives up first.
void SdlHost::Impl::endRequested() {
    if (box) box->answer = 0;
    host.loop().post(InputEvent{InputEvent::Kind::Terminate});
}

void SdlHost::Impl::handle(const SDL_Event& ev) {
    std::vector<PadAction> actions;
    if (pads.handle(ev, host.nowMs(), actions)) {
        for (PadAction a : actions) padAction(a);
        return;
    }
    uint32_t id = 0;
    switch (ev.type) {
    case SDL_QUIT:
        // SDL also says this when the Wayland compositor has gone: then nothing more can be shown.
        if (window && sdl::waylandConnectionLost(window->window())) host.endInEmergency(kDisplayLost);
        endRequested();
        return;
    case SDL_WINDOWEVENT: id = ev.window.windowID; break;
    case SDL_MOUSEMOTION:
        id = ev.motion.windowID;
        showPointerIfMoved();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = ev.button.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = ev.key.windowID; break;
    case SDL_MOUSEWHEEL: id = ev.wheel.windowID; break;
    default: return;
    }
    if (window && id == window->id()) return handleMain(ev);
    if (box && box->window->id() == id) return handleBox(ev);
    if (Modal* m = modalFor(id)) return handleModal(*m, ev);
}

void SdlHost::Impl::handleMain(const SDL_Event& ev) {
    EventLoop& loop = host.loop();
    switch (ev.type) {
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            window->invalidate();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            if (!mainBlocked()) loop.post(InputEvent{InputEvent::Kind::Close});
            break;
        default:
            break;
        }
        return;
    case SDL_MOUSEMOTION: {
        if (mainBlocked()) return setCursor(Cursor::Arrow);
        int fx, fy;
        bool inside = window->toFrame(ev.motion.x, ev.motion.y, fx, fy);
        if (menu && (menuCapture || menu->isOpen() || (inside && fy < menuHeight))) {
            menu->mouseMove(fx, fy);
            return setCursor(Cursor::Arrow);
        }
        if (!inside && !(ev.motion.state & SDL_BUTTON_LMASK)) return setCursor(Cursor::Arrow);
        int cx = fx, cy = fy - menuHeight;
        // Over the overlay no choice lies beneath the pointer.
        int ox = 0, oy = 0;
        const bool covered = host.overlay() && host.overlay()->overlayPicture(ox, oy);
        setCursor(covered ? Cursor::Arrow : cursorAt(*main, cx, cy));
        loop.post(inputAt(InputEvent::Kind::MouseMove, cx, cy));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (mainBlocked() || ev.button.button != SDL_BUTTON_LEFT) return;
        int fx, fy;
        bool inside = window->toFrame(ev.button.x, ev.button.y, fx, fy);
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        if (down) {
            if (menu && (menu->isOpen() || (inside && fy < menuHeight))) {
                menuCapture = true;
                menu->mouseDown(fx, fy);
                return;
            }
            if (!inside) return;
            InputEvent e = inputAt(InputEvent::Kind::MouseDown, fx, fy - menuHeight);
            e.doubleClick = ev.button.clicks % 2 == 0;
            loop.post(e);
        } else {
            if (menuCapture) {
                menuCapture = false;
                MenuItem* chosen = nullptr;
                menu->mouseUp(fx, fy, chosen);
                if (chosen) {
                    InputEvent e{InputEvent::Kind::Menu};
                    e.item = chosen;
                    loop.post(e);
                }
                return;
            }
            InputEvent e = inputAt(InputEvent::Kind::MouseUp, fx, fy - menuHeight);
            e.doubleClick = ev.button.clicks % 2 == 0;
            loop.post(e);
        }
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (mainBlocked() || (menu && menu->isOpen()) || ev.wheel.y == 0) return;
        InputEvent e{InputEvent::Kind::Wheel};
        e.x = loop.mouseX;
        e.y = loop.mouseY;
        e.wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        loop.post(e);
        return;
    }
    case SDL_KEYDOWN: {
        if (mainBlocked()) return;
        const SDL_Keysym& ks = ev.key.keysym;
        const bool alt = (ks.mod & KMOD_ALT) != 0;
        if (alt && (ks.sym == SDLK_RETURN || ks.sym == SDLK_KP_ENTER)) {
            if (!ev.key.repeat) {
                if (menu) menu->close();
                window->setFullscreen(!window->fullscreen());
                if (options.onViewChanged) options.onViewChanged(window->fullscreen(), window->windowedScale(), false);
            }
            return;
        }
        const bool ctrl = (ks.mod & KMOD_CTRL) != 0;
        const bool larger = ks.sym == SDLK_PLUS || ks.sym == SDLK_EQUALS || ks.sym == SDLK_KP_PLUS;
        const bool smaller = ks.sym == SDLK_MINUS || ks.sym == SDLK_KP_MINUS;
        if (ctrl && (larger || smaller)) {
            // The window one whole factor larger or smaller, as long as the larger one fits the screen.
            const int fw = window->frame.width(), fh = window->frame.height();
            const int now = window->windowedScale();
            const int wanted = larger ? std::min(now + 1, std::max(autoScale(fw, fh), now)) : std::max(now - 1, 1);
            if (!ev.key.repeat && wanted != now && !window->fullscreen()) {
                window->setWindowedScale(wanted);
                scale = wanted;
                if (options.onViewChanged) options.onViewChanged(false, wanted, true);
            }
            return;
        }
        if (alt && ks.sym == SDLK_F4) {
            // The window system's close key, for desktops whose window manager does not take it.
            if (!ev.key.repeat) loop.post(InputEvent{InputEvent::Kind::Close});
            return;
        }
        int vk = virtualKey(ks.sym);
        if (menu) {
            MenuItem* chosen = nullptr;
            if (menu->key(vk, alt, chosen)) {
                if (chosen) {
                    InputEvent e{InputEvent::Kind::Menu};
                    e.item = chosen;
                    loop.post(e);
                }
                return;
            }
        }
        InputEvent e{InputEvent::Kind::KeyDown};
        e.key = vk;
        e.shift = shiftState(ks.mod);
        loop.post(e);
        return;
    }
    case SDL_KEYUP: {
        // A key let go (SDL also lets go of every held key when the window loses the keyboard), for the keys
        // that act while held.
        InputEvent e{InputEvent::Kind::KeyUp};
        e.key = virtualKey(ev.key.keysym.sym);
        e.shift = shiftState(ev.key.keysym.mod);
        loop.post(e);
        return;
    }
    default:
        return;
    }
}

void SdlHost::Impl::handleModal(Modal& m, const SDL_Event& ev) {
    EventLoop& loop = host.loop();
    // Only the innermost modal window takes input; the event loop drops input for the others.
    switch (ev.type) {
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            m.window->invalidate();
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !m.form->minButton) unminimise(m.window->window());
        // A window without a control box has no close button, but a window manager may still ask it to
        // close (by a key of its own); the loop ignores that.
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE && !box) {
            InputEvent e{InputEvent::Kind::Close};
            e.form = m.form;
            loop.post(e);
        }
        return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        setCursor(Cursor::Arrow);
        if (box) return;
        int wx = ev.type == SDL_MOUSEMOTION ? ev.motion.x : ev.button.x;
        int wy = ev.type == SDL_MOUSEMOTION ? ev.motion.y : ev.button.y;
        if (ev.type != SDL_MOUSEMOTION && ev.button.button != SDL_BUTTON_LEFT) return;
        int fx, fy;
        m.window->toFrame(wx, wy, fx, fy);
        auto kind = ev.type == SDL_MOUSEMOTION      ? InputEvent::Kind::MouseMove
                    : ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown
                                                     : InputEvent::Kind::MouseUp;
        loop.post(inputAt(kind, fx, fy, m.form));
        return;
    }
    case SDL_KEYDOWN: {
        if (box) return;
        const SDL_Keysym& ks = ev.key.keysym;
        int vk = virtualKey(ks.sym);
        if ((vk == KeyReturn || vk == KeySpace) && !ev.key.repeat && pushFocusedButton(*m.form)) return;
        InputEvent e{InputEvent::Kind::KeyDown};
        e.key = vk;
        e.shift = shiftState(ks.mod);
        e.form = m.form;
        loop.post(e);
        return;
    }
    default:
        return;
    }
}

void SdlHost::Impl::handleBox(const SDL_Event& ev) {
    MessageBoxView& view = box->view;
    int answer = 0;
    switch (ev.type) {
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            box->window->invalidate();
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) unminimise(box->window->window());
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) answer = view.closeAnswer();
        break;
    case SDL_MOUSEMOTION: {
        setCursor(Cursor::Arrow);
        int fx, fy;
        box->window->toFrame(ev.motion.x, ev.motion.y, fx, fy);
        view.mouseMove(fx, fy);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (ev.button.button != SDL_BUTTON_LEFT) break;
        int fx, fy;
        box->window->toFrame(ev.button.x, ev.button.y, fx, fy);
        answer = ev.type == SDL_MOUSEBUTTONDOWN ? view.mouseDown(fx, fy) : view.mouseUp(fx, fy);
        break;
    }
    case SDL_KEYDOWN:
        if ((ev.key.keysym.mod & KMOD_ALT) && ev.key.keysym.sym == SDLK_F4) answer = view.closeAnswer();
        else answer = view.key(virtualKey(ev.key.keysym.sym));
        break;
    default:
        break;
    }
    if (answer > 0) box->answer = answer;
}

void SdlHost::Impl::pushWithNote(bool frameRedrawn) {
    Surface& frame = window->frame;
    const bool menuOpen = menu && menu->isOpen();
    const std::u16string_view noteText = menuOpen ? std::u16string_view() : host.notes().current(host.nowMs());
    const Mark& mark = host.mark();
    // The mark belongs to the text window: not over what covers it (the backlog).
    int overX = 0, overY = 0;
    const bool covered = host.overlay() && host.overlay()->overlayPicture(overX, overY);
    const std::u16string_view markText = menuOpen || covered ? std::u16string_view() : std::u16string_view(mark.text);
    bool changed = false;
    // A note or mark that went, or that another took the place of: the frame beneath it was never drawn on.
    auto update = [&](Layer& layer, std::u16string_view text, uint64_t version, auto place) {
        if (version == layer.shown && text.empty() == layer.rect.empty()) return;
        changed = true;
        if (!layer.rect.empty()) window->frameChanged(layer.rect);
        layer.shown = version;
        layer.rect = Rect{};
        if (text.empty()) return;
        layer.image = drawNote(host.fonts(), text, frame.width() - 2 * kNoteMargin);
        layer.rect = place(layer.image);
    };
    update(note, noteText, host.notes().count(), [&](const Surface& image) {
        return Rect{frame.width() - kNoteMargin - image.width(), menuHeight + kNoteMargin, image.width(), image.height()};
    });
    update(markLayer, markText, mark.version, [&](const Surface& image) {
        return Rect{mark.right - image.width(), menuHeight + mark.bottom - image.height(), image.width(), image.height()};
    });
    // The layers and the frame's pixels beneath them come from the frame.
    if (changed || (frameRedrawn && !(note.rect.empty() && markLayer.rect.empty()))) window->refreshFrame();
    if (!changed && !frameRedrawn) return window->push();
    // Drawn over the frame for this push only, then the frame's own pixels are put back: the screenshot and
    // the compositor's next round see the window without them.
    std::vector<std::pair<const Layer*, Surface>> beneath;
    for (const Layer* layer : {&note, &markLayer}) {
        const Rect& r = layer->rect;
        if (r.empty()) continue;
        Surface kept(r.w, r.h);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                if (r.x + x >= 0 && r.x + x < frame.width() && r.y + y >= 0 && r.y + y < frame.height())
                    kept.row(y)[x] = frame.at(r.x + x, r.y + y);
        putNote(frame, layer->image, r.x, r.y);
        window->frameChanged(r);
        beneath.emplace_back(layer, std::move(kept));
    }
    window->push();
    for (auto it = beneath.rbegin(); it != beneath.rend(); ++it) frame.draw(it->second, it->first->rect.x, it->first->rect.y);
}

void SdlHost::Impl::present() {
    if (window && main) {
        const bool formChanged = main->changeCount != shownChange || main->surfaceVersion() != shownSurface;
        const bool menuChanged = menu && menu->version() != shownMenu;
        const Overlay* over = host.overlay();
        int ox = 0, oy = 0;
        const uint64_t overlayNow = over && over->overlayPicture(ox, oy) ? over->overlayVersion() : 0;
        const bool overlayChanged = overlayNow != shownOverlay;
        Surface& frame = window->frame;
        if (formChanged || menuChanged || overlayChanged) {
            // A drop-down that closed or moved, or an overlay that changed or went, leaves client pixels to
            // draw again (the frame beneath the overlay holds the overlay's, not the compositor's).
            if (menuChanged || overlayChanged) compositor.invalidate();
            // What one picture shows wholly the window draws from it, unless something is drawn over the
            // frame this time: then the frame holds all of it first.
            const bool menuDrawn = menu && (menuChanged || menu->isOpen());
            const bool leaveShown = overlayNow == 0 && !menuDrawn;
            if (!leaveShown) window->refreshFrame();
            const std::vector<Rect>& drawn = compositor.compose(*main, frame, menuHeight, leaveShown);
            for (const ShownPart& p : compositor.shown()) window->frameShows(p.part, *p.source, p.sourceX, p.sourceY);
            shownChange = main->changeCount;
            shownSurface = main->surfaceVersion();
            // Over what the compositor drew: all of it where it drew over the overlay's place.
            bool overlayDrawn = false;
            if (overlayNow != 0) {
                bool under = overlayChanged;
                for (const Rect& r : drawn) under = under || !r.intersect(overlayRect).empty();
                if (under || overlayRect.empty()) overlayRect = drawOverlay(over, frame, menuHeight);
                overlayDrawn = under;
            } else {
                overlayRect = Rect{};
            }
            shownOverlay = overlayNow;
            if (overlayDrawn && !menuDrawn) window->frameChanged(overlayRect);
            if (menuDrawn) {
                menu->draw(frame);
                shownMenu = menu->version();
                window->frameChanged();
            } else {
                for (const Rect& r : drawn) window->frameChanged(r);
            }
            // Pushing through SDL's surface reads replies, and with them perhaps events.
            if (!window->pushesWithoutAnswer()) pumpSoon = true;
        }
        pushWithNote(formChanged || menuChanged || overlayChanged);
    }
    for (auto& m : modals) {
        if (m->form->changeCount != m->shownChange || m->form->surfaceVersion() != m->shownSurface) {
            for (const Rect& r : m->compositor.compose(*m->form, m->window->frame)) m->window->frameChanged(r);
            m->shownChange = m->form->changeCount;
            m->shownSurface = m->form->surfaceVersion();
        }
        m->window->push();
    }
    if (box) {
        if (box->view.version() != box->shown) {
            box->window->frame.draw(box->view.image(), 0, 0);
            box->shown = box->view.version();
            box->window->frameChanged();
        }
        box->window->push();
    }
}

// ---- SdlHost ----

void prepareSdlEnvironment() {
    // SDL takes the window's class from the environment (the X11 driver as it starts, the Wayland one as
    // it creates a window): the desktop entry's id, unless the user set one.
    platform::setOwnVariable("SDL_VIDEO_X11_WMCLASS", sdl::kWindowClass);
    platform::setOwnVariable("SDL_VIDEO_WAYLAND_WMCLASS", sdl::kWindowClass);
    // The game takes no typed text, yet X's input method, which SDL opens at start, reads the locale's
    // whole compose table (half a megabyte, twice): two thirds of SDL's start-up. Ours is an empty one,
    // unless the user named one.
    platform::setOwnVariable("XCOMPOSEFILE", "/dev/null");
}

SdlHost::SdlHost(const SdlHostOptions& options, ToolkitServices services)
    : Host(std::move(services)), impl_(std::make_unique<Impl>(*this, options)) {
    // Present in software through the window surface: never let SDL try OpenGL for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A Wayland desktop gives both DISPLAY (its XWayland) and WAYLAND_DISPLAY. SDL's own Wayland driver
    // crashes inside its start on a compositor that has no seat, so it is used only when asked for by name
    // (SDL_VIDEODRIVER=wayland) or when there is no X display at all.
    const char* xDisplay = std::getenv("DISPLAY");
    const bool ownDriver = !std::getenv("SDL_VIDEODRIVER") && xDisplay && *xDisplay;
    if (ownDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Without an X display SDL picks Wayland itself: not on a compositor without a seat, where nobody
    // could play anyway.
    const bool seatless = !std::getenv("SDL_VIDEODRIVER") && !ownDriver && sdl::waylandSeat() == sdl::WaylandSeat::Absent;
    const int videoStarted = seatless ? -1 : SDL_InitSubSystem(SDL_INIT_VIDEO);
    // SDL falls back to its offscreen driver when there is no display at all; a window nobody can see
    // is no window, unless that driver was asked for by name.
    const char* driver = videoStarted == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool invisible = driver && std::string(driver) == "offscreen" && !std::getenv("SDL_VIDEODRIVER");
    if (videoStarted == 0 && !invisible) {
        impl_->video = true;
        SDL_StopTextInput();
    } else {
        if (invisible) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // SDL falls back to nothing visible both when no display is named and when the named one
        // cannot be reached; say which.
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        const std::string wayland = w && *w ? w : "wayland-0";
        const std::string why = seatless ? "the Wayland compositor " + wayland + " has no seat: no keyboard or mouse"
                                : ownDriver || (invisible && x && *x) ? "the X display " + std::string(x) + " cannot be opened"
                                : !invisible                         ? std::string(SDL_GetError())
                                : w && *w                            ? "the Wayland display " + wayland + " cannot be reached"
                                                                     : std::string("DISPLAY and WAYLAND_DISPLAY are not set");
        diagnostic("no display to open a window on (" + why +
                   "); run it in a desktop session, or play without a window with --headless --run FILE");
    }
    // Under nohup the hangup stays ignored.
    struct sigaction hangup {};
    hangup.sa_handler = noteHangup;
    sigemptyset(&hangup.sa_mask);
    if (sigaction(SIGHUP, nullptr, &impl_->oldHangup) == 0 && impl_->oldHangup.sa_handler == SIG_DFL)
        impl_->ownHangup = sigaction(SIGHUP, &hangup, nullptr) == 0;
    AudioOptions audio;
    audio.output = options.mute ? AudioOptions::Output::Silent : AudioOptions::Output::Device;
    audio.soundfont = options.soundfont;
    audio.musicVolume = options.musicVolume;
    audio.soundVolume = options.soundVolume;
    audio.musicFolder = options.musicFolder;
    audio.loadLater = true;  // open() starts it once the window is up
    impl_->audio = std::make_unique<AudioSystem>(audio, audioServices_);
}

SdlHost::~SdlHost() {
    if (displayHost == this) displayHost = nullptr;
    if (impl_->ownHangup) sigaction(SIGHUP, &impl_->oldHangup, nullptr);
    loop_.setWakeUp(nullptr);
    for (int fd : {impl_->wakeRead, impl_->wakeWrite})
        if (fd >= 0) close(fd);
    impl_->padFeed.reset();
    impl_->pads.stop();
    impl_->modals.clear();
    impl_->window.reset();
    if (impl_->choice) SDL_FreeCursor(impl_->choice);
    if (impl_->arrow) SDL_FreeCursor(impl_->arrow);
    impl_->audio.reset();
    if (impl_->video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

int SdlHost::scale() const { return impl_->scale; }

bool SdlHost::open(Form& mainForm) {
    Impl& d = *impl_;
    if (!d.video) return false;
    d.main = &mainForm;
    d.menuHeight = mainForm.menuBarHeight();
    if (d.menuHeight > 0) d.menu = std::make_unique<MenuBar>(mainForm.menus, FontChoice{&fonts(), textLanguage()});
    const int fw = mainForm.clientWidth(), fh = mainForm.clientHeight() + d.menuHeight;
    d.scale = d.options.scale > 0 ? d.options.scale : d.autoScale(fw, fh);

    // The whole window, frame included, goes where the form's outer rectangle is (centred on the screen).
    // Without a window manager the classic frame is counted around our window: 3 pixels each side and the
    // caption above the menu bar; a window manager's frame is centred on the same place.
    // Fitted: the largest picture of the window's shape the usable screen holds with the classic frame.
    int fitW = 0, fitH = 0;
    SDL_Rect usable;
    if (d.options.fit && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const int64_t w = usable.w - 2 * Form::kFrame, h = usable.h - 2 * Form::kFrame - Form::kCaption;
        if (w * fh <= h * fw) fitW = int(w), fitH = int((2 * w * fh + fw) / (2 * fw));
        else fitH = int(h), fitW = int((2 * h * fw + fh) / (2 * fh));
        if (fitW < fw * d.scale || fitH < fh * d.scale) fitW = fitH = 0;
    }
    SDL_Rect outer;
    if (fitW > 0) {
        SDL_Rect screen{0, 0, 1024, 768};
        SDL_GetDisplayBounds(0, &screen);
        const int outerW = fitW + 2 * Form::kFrame, outerH = fitH + 2 * Form::kFrame + Form::kCaption;
        outer = {screen.x + (screen.w - outerW) / 2, screen.y + (screen.h - outerH) / 2, outerW, outerH};
    } else if (d.scale == 1) {
        outer = {mainForm.outerLeftPx(), mainForm.outerTopPx(), mainForm.outerWidthPx(), mainForm.outerHeightPx()};
    } else {
        SDL_Rect screen{0, 0, 1024, 768};
        SDL_GetDisplayBounds(0, &screen);
        const int outerW = fw * d.scale + 2 * Form::kFrame, outerH = fh * d.scale + 2 * Form::kFrame + Form::kCaption;
        outer = {screen.x + (screen.w - outerW) / 2, screen.y + (screen.h - outerH) / 2, outerW, outerH};
    }
    d.window = std::make_unique<SdlWindow>(toUtf8(mainForm.caption), outer.x + Form::kFrame,
                                           outer.y + Form::kFrame + Form::kCaption, fw, fh, d.scale, true);
    if (!d.window->ok()) {
        d.window.reset();
        return false;
    }
    // What the window showed straight from a picture (a fade step of the scene view) is drawn into the
    // frame only when someone reads or draws on the frame.
    d.window->redrawFrame = [&d](const Rect& part) {
        if (d.main) composeClientPart(*d.main, d.window->frame, d.menuHeight, part);
    };
    d.window->setFit(d.options.fit, d.options.filter);
    if (fitW > 0) d.window->setWindowedSize(fitW, fitH);
    d.window->setIcon(mainForm.icon ? *mainForm.icon : defaultWindowIcon(FontChoice{&fonts(), textLanguage()}));
    sdl::WindowManagerHints hints;
    hints.closeBox = mainForm.controlBox;
    hints.minimiseBox = mainForm.minButton;
    hints.maximiseBox = mainForm.maxButton;
    d.mainFramed = Impl::showPlaced(d.window->window(), nullptr, hints, outer, d.mainExtents);
    if (d.options.fullscreen) d.window->setFullscreen(true);
    d.xfd = sdl::x11ConnectionFd(d.window->window());
    if (d.xfd >= 0) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            d.wakeRead = fds[0];
            d.wakeWrite = fds[1];
            loop_.setWakeUp([fd = fds[1]] {
                const char byte = 1;
                (void)!write(fd, &byte, 1);  // a full pipe already wakes the wait
            });
        }
        displayHost = this;
        sdl::onX11ConnectionLost([] {
            if (displayHost) displayHost->endInEmergency(kDisplayLost);
            diagnostic(kDisplayLost);
        });
    }
    d.present();
    // The cursors (the system's arrow is read from the cursor theme's files) once the first frame is out: till
    // then the window shows SDL's own arrow.
    d.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    d.choice = makeCursor(mainForm.choiceCursor ? *mainForm.choiceCursor : defaultChoiceCursor());
    if (d.arrow) SDL_SetCursor(d.arrow);
    d.audio->startLoading();
    // After the first frame: opening the game controllers enumerates the input devices.
    d.pads.start(d.options.padMappings);
    d.padFeed = sdl::VirtualPadFeed::fromEnvironment([fd = d.wakeWrite] {
        const char byte = 1;
        if (fd >= 0) (void)!write(fd, &byte, 1);
    });
    return true;
}

uint64_t SdlHost::nowMs() const {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - impl_->start).count());
}

ScreenInfo SdlHost::screen() const {
    ScreenInfo info;
    SDL_Rect r;
    if (impl_->video && SDL_GetDisplayBounds(0, &r) == 0) {
        info.widthPx = r.w;
        info.heightPx = r.h;
    }
    return info;
}

void SdlHost::pump() {
    if (!impl_->video) return;
    if (hangupPending) {
        hangupPending = 0;
        impl_->endRequested();
    }
    if (impl_->queueJustSeenEmpty) {
        impl_->queueJustSeenEmpty = false;
        return;
    }
    // Reading the X connection is the dearest part of a loop round; input a few milliseconds late is not
    // noticed, so the connection is read at most once per pump interval.
    const uint64_t now = nowMs();
    if (impl_->xfd >= 0) {
        // Asking SDL for events reads the X connection and polls its other sources; with the game's 5 ms
        // timers that is most of the idle cost. So it is asked only when the connection has data.
        const uint64_t safety = impl_->pads.anyOpen() ? kPadPollMs : kSafetyPumpMs;
        const bool stale = now < impl_->lastPump || now - impl_->lastPump >= safety;
        const bool quiet = std::exchange(impl_->displayJustSeenQuiet, false);
        if (!impl_->pumpSoon && !stale) {
            // Data that came since the wait ran out wakes the next wait at once.
            if (quiet || !sdl::waitReadable(impl_->xfd, 0)) return;
            // Only the server's word that it took a pushed picture: nothing for SDL.
            if (impl_->window && impl_->window->takeCompletions()) return;
        }
    } else if (now - impl_->lastPump < kPumpIntervalMs && now >= impl_->lastPump) {
        return;
    }
    impl_->pumpSoon = false;
    impl_->lastPump = now;
    if (impl_->padFeed) impl_->padFeed->apply();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) impl_->handle(ev);
    if (const PadAction repeated = impl_->pads.repeat(nowMs()); repeated != PadAction::None) impl_->padAction(repeated);
}

void SdlHost::present() {
    Impl& d = *impl_;
    if (!d.window) return d.present();
    const uint64_t now = nowMs();
    if (loop_.timerClock() < kPacedClockMicros && now - d.lastSent < kFrameMs) {
        // Held back while another round comes by the end of this frame; the last of them sends it all.
        const uint64_t due = std::min(loop_.nextDue(), notes().goesAt(now));
        if (due <= d.lastSent + kFrameMs) return;
    }
    const uint64_t sent = d.window->pushCount();
    d.present();
    if (d.window->pushCount() != sent) d.lastSent = now;
}

std::string SdlHost::portalParentWindow() const {
    return impl_->window ? sdl::portalWindowName(impl_->window->window()) : std::string();
}

Surface SdlHost::windowPicture() {
    if (!impl_->window) return Host::windowPicture();
    impl_->present();  // the picture as of this moment, not as of the last round
    impl_->window->refreshFrame();
    return impl_->window->frame;
}

void SdlHost::waitForWork() {
    if (!impl_->video) {
        End(1);
    }
    if (loop_.hasPending()) return;
    // A note going counts as a timer: the window is drawn again without it.
    impl_->waitUntil(std::min(loop_.nextDue(), notes().goesAt(nowMs())));
}

void SdlHost::Impl::waitUntil(uint64_t due) {
    const uint64_t now = host.nowMs();
    // A plugged-in pad is looked at often, and a held direction repeats on time.
    if (pads.anyOpen()) due = std::min({due, pads.nextRepeat(), now + kPadPollMs});
    if (due != std::numeric_limits<uint64_t>::max() && due <= now) {
        if (pads.anyOpen()) pumpSoon = true;
        return;
    }
    // Wake for the next timer, or for input; at least once a second in any case.
    const uint64_t wait = due == std::numeric_limits<uint64_t>::max() ? 1000 : std::min<uint64_t>(due - now, 1000);
    // A short wait sleeps: waking SDL's event wait costs many reads of the X connection, and with the
    // game's 5 ms timers it would run 200 times a second. Input waits at most this long for the next pump.
    if (xfd >= 0) {
        // Events Xlib has read already would not wake the wait; the pump that follows takes them.
        if (sdl::x11EventsQueued(window ? window->window() : nullptr)) {
            pumpSoon = true;
            return;
        }
        // Sleep until the display has input for us, a task or a signal comes, or the timer is due. Right
        // after a push with the next tick near (typing, a fade), the server's word that it took the picture
        // would wake us for itself alone: then sleep to the tick without watching the display, as a short
        // wait does off X11 (input waits for the tick), and take the word with the tick.
        const bool quietToTick = wait < kShortWaitMs && window && window->awaitingCompletion();
        switch (sdl::waitForDisplay(quietToTick ? -1 : xfd, wakeRead, int(std::min<uint64_t>(wait, kSafetyPumpMs)))) {
        case sdl::Woken::TimeUp: displayJustSeenQuiet = !quietToTick; break;
        // The server's word that it has read a pushed picture needs no look at SDL's queue.
        case sdl::Woken::Display:
            if (!window || !window->takeCompletions()) pumpSoon = true;
            break;
        case sdl::Woken::Other: pumpSoon = true; break;
        }
        return;
    }
    if (wait < kShortWaitMs) {
        SDL_Delay(Uint32(wait));
        return;
    }
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, int(wait))) handle(ev);
    // A wait that ran out has just looked at the queue: the pump that follows need not look again.
    else queueJustSeenEmpty = true;
}

MediaControl& SdlHost::media() { return impl_->audio->media(); }

// SDL owns the selection from here on (X11 CLIPBOARD, or the Wayland data device) and answers its readers.
void SdlHost::setClipboardText(const std::string& utf8) {
    if (SDL_SetClipboardText(utf8.c_str()) != 0) {
        static bool said = false;
        if (!said) diagnostic(std::string("text hook: the clipboard cannot be set: ") + SDL_GetError());
        said = true;
    }
}

int SdlHost::MsgBox(const std::u16string& text, const std::u16string& title, int style) {
    Impl& d = *impl_;
    if (!d.video) return 0;
    if (d.menu) d.menu->close();
    d.menuCapture = false;

    SDL_Rect screen{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &screen);
    const int scale = d.window ? d.window->scale() : std::max(d.scale, 1);
    Impl::Box box{MessageBoxView(text, style, screen.w / scale * 5 / 8, FontChoice{&fonts(), textLanguage()},
                                 messageBoxCaption),
                  nullptr};
    const int w = box.view.width() * scale, h = box.view.height() * scale;

    // Centred over the main window (over the screen when there is none).
    const SDL_Rect around = d.dialogCentre();
    box.window = std::make_unique<SdlWindow>(toUtf8(title), around.x + (around.w - w) / 2, around.y + (around.h - h) / 2,
                                             box.view.width(), box.view.height(), scale, true);
    if (!box.window->ok()) return 0;
    // The close button answers as the box's Cancel does; a box that cannot be closed shows none.
    sdl::WindowManagerHints hints;
    hints.dialog = d.window != nullptr;
    hints.closeBox = box.view.closeAnswer() != 0;
    hints.minimiseBox = false;
    sdl::FrameExtents extents;
    Impl::showPlaced(box.window->window(), d.window ? d.window->window() : nullptr, hints, around, extents);
    SDL_RaiseWindow(box.window->window());

    struct Guard {
        Impl& d;
        ~Guard() {
            d.box = nullptr;
            d.giveBackFocus();
        }
    } guard{d};
    d.box = &box;
    // A modal loop: the main window keeps painting and its timers keep running; its input is dropped.
    while (box.answer < 0) {
        pump();
        if (box.answer >= 0) break;
        loop_.runDueTimers();
        d.present();
        if (box.answer >= 0) break;
        // Not waitForWork: input queued for the main window before the box opened waits for its end.
        d.waitUntil(loop_.nextDue());
    }
    return box.answer;
}

void SdlHost::ShowModal(Form& form) {
    Impl& d = *impl_;
    unloaded_ = nullptr;
    if (!d.video) return;
    if (d.menu) d.menu->close();
    d.menuCapture = false;

    const int scale = d.window ? d.window->scale() : std::max(d.scale, 1);
    auto modal = std::make_unique<Impl::Modal>();
    modal->form = &form;
    // Centred over the main window, as a dialog of it, with only the buttons the form has.
    const SDL_Rect around = d.dialogCentre();
    const int w = form.clientWidth() * scale, h = form.clientHeight() * scale;
    modal->window = std::make_unique<SdlWindow>(toUtf8(form.caption), around.x + (around.w - w) / 2,
                                                around.y + (around.h - h) / 2, form.clientWidth(), form.clientHeight(),
                                                scale, true);
    if (!modal->window->ok()) return;
    if (form.icon) modal->window->setIcon(*form.icon);
    sdl::WindowManagerHints hints;
    hints.dialog = d.window != nullptr;
    hints.closeBox = form.controlBox;
    hints.minimiseBox = form.minButton;
    hints.maximiseBox = form.maxButton;
    sdl::FrameExtents extents;
    Impl::showPlaced(modal->window->window(), d.window ? d.window->window() : nullptr, hints, around, extents);
    SDL_RaiseWindow(modal->window->window());
    d.modals.push_back(std::move(modal));
    loop_.pushModal(form);

    struct Guard {
        Impl& d;
        EventLoop& loop;
        ~Guard() {
            loop.popModal();
            d.modals.pop_back();
            d.giveBackFocus();
        }
    } guard{d, loop_};
    while (!isUnloaded(form)) {
        loop_.DoEvents();
        if (isUnloaded(form)) break;
        waitForWork();
    }
}

}  // namespace platform
