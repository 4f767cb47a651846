// Kept apart from the host: the X headers define names (None, Bool, Status) that clash with ours.
#include "backends/sdl/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

namespace platform::sdl {

// Looks among the symbols the program can already see, then in the library only if it is loaded:
// RTLD_NOLOAD never maps it anew. The handle is kept open on purpose of validity, as the pointer
// returned is good only while the library stays mapped. Null when the library or the name is
// absent, so callers test before calling.
void* loadedFunction(const char* library, const char* name) {
    if (void* f = dlsym(RTLD_DEFAULT, name)) return f;
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return handle ? dlsym(handle, name) : nullptr;
}

namespace {

// A global because Xlib's I/O error handler gets only the display, with no pointer of ours.
void (*x11Lost)() = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
// The few Xlib calls the window manager's hints and the idle wait need, found in the Xlib SDL has loaded.
// All are looked up together when the window is shown: a lookup once the soundfont loader maps FluidSynth's
// libraries waits for the dynamic loader's lock, which held the opening's first picture back by 5 ms.
struct Xlib {
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XChangeProperty) changeProperty = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XSendEvent) sendEvent = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XMoveWindow) moveWindow = nullptr;
    decltype(&XGetWMNormalHints) getNormalHints = nullptr;
    decltype(&XSetWMNormalHints) setNormalHints = nullptr;
    decltype(&XSetTransientForHint) setTransientFor = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    // May be null even when ok is true; x11EventsQueued tests it by itself.
    decltype(&XEventsQueued) eventsQueued = nullptr;
    // Every call but eventsQueued was found. x11Window fails without it, so code behind a
    // successful x11Window calls the pointers untested.
    bool ok = false;
};

// The lookup runs once and its result is kept, a failed one too: called before SDL has loaded
// Xlib, it would leave ok false for the rest of the run.
const Xlib& xlib() {
    static const Xlib x = [] {
        Xlib l;
        auto get = [](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(loadedFunction("libX11.so.6", name));
            return f != nullptr;
        };
        // A single & rather than &&, so that one missing name does not stop the lookups after it.
        l.ok = get(l.internAtom, "XInternAtom") & get(l.changeProperty, "XChangeProperty") &
               get(l.getWindowProperty, "XGetWindowProperty") & get(l.free, "XFree") & get(l.sendEvent, "XSendEvent") &
               get(l.flush, "XFlush") & get(l.sync, "XSync") & get(l.moveWindow, "XMoveWindow") &
               get(l.getNormalHints, "XGetWMNormalHints") & get(l.setNormalHints, "XSetWMNormalHints") &
               get(l.setTransientFor, "XSetTransientForHint") & get(l.setErrorHandler, "XSetErrorHandler");
        get(l.eventsQueued, "XEventsQueued");  // only the idle wait needs it
        return l;
    }();
    return x;
}

// Borrowed from SDL, which owns both connection and window: nothing here may close or destroy
// them.
struct X11Window {
    Display* display = nullptr;
    Window window = 0;
    Window root = 0;
};

// The X display and window of an SDL window; false off X11 or without the Xlib calls.
bool x11Window(SDL_Window* window, X11Window& out) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the structure, so it has to be set
    // first.
    SDL_VERSION(&info.version);
    // The subsystem is tested before info.info.x11 is read, as that is one member of a union
    // shared with the other video systems.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !xlib().ok) return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    out.root = DefaultRootWindow(out.display);
    return true;
}

// False (for only_if_exists) has the server create a name it does not know yet, so a hint nobody
// has used still gets a usable atom.
Atom atom(Display* d, const char* name) { return xlib().internAtom(d, name, False); }

// The first `count` 32-bit items of a property, when it has that many of the type.
bool readLongs(Display* d, Window w, const char* property, Atom type, long* out, unsigned long count) {
    Atom actualType = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        xlib().getWindowProperty(d, w, atom(d, property), 0, long(count), False, type, &actualType, &format, &n, &after, &data);
    // Xlib hands out format 32 items as an array of long, 8 bytes each on 64-bit Linux, hence the
    // cast below. A property of another type or with too few items fails, and out is then left
    // untouched.
    const bool ok = status == Success && data && actualType == type && format == 32 && n >= count;
    if (ok)
        for (unsigned long i = 0; i < count; ++i) out[i] = reinterpret_cast<long*>(data)[i];
    // Xlib may allocate data even when the type or count did not match, so it is freed on failure
    // as well.
    if (data) xlib().free(data);
    return ok;
}

// Set by the error handler that windowManagerRunning installs for a moment; a global because X
// gives that handler no pointer of ours.
bool xRequestFailed = false;
#endif

// libwayland-client, as SDL has loaded it, through its plain calls (the protocol's inline helpers would
// link the library). Objects are opaque here.
struct Wayland {
    void* (*connect)(const char*) = nullptr;
    void (*disconnect)(void*) = nullptr;
    int (*roundtrip)(void*) = nullptr;
    // Older libraries lack this call; waylandSeat then answers Unknown.
    void* (*marshalFlags)(void*, uint32_t, const void*, uint32_t, uint32_t, ...) = nullptr;
    int (*addListener)(void*, void (**)(void), void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    uint32_t (*version)(void*) = nullptr;
    // The address of a data object, the interface's description, not of a function; dlsym finds
    // both alike.
    const void* registryInterface = nullptr;
};

}  // namespace

// The X window's id in hexadecimal after a prefix: window 0x3a00007 gives "x11:3a00007". Empty on
// any other video system, Wayland included.
std::string portalWindowName(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        char name[32];
        std::snprintf(name, sizeof name, "x11:%lx", static_cast<unsigned long>(info.info.x11.window));
        return name;
    }
#else
    (void)window;
#endif
    return {};
}

// The descriptor stays Xlib's: callers may poll it, but reading or closing it would break the
// connection. -1 off X11.
int x11ConnectionFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        (void)xlib();  // the idle wait's calls, found now
        return ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
    return -1;
}

// A hang-up or an error counts as readable, so that the caller's next read meets it instead of
// waiting on. An interrupted poll gives false, just like a timeout; a negative timeout waits
// without limit.
bool waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

// Sleeps until the display sends something, another thread or source writes to wakeFd, or the time
// is up. A negative wakeFd is left out of the poll. When both are ready the wake wins, and the
// display's data stays unread for the next call.
Woken waitForDisplay(int xfd, int wakeFd, int timeoutMs) {
    pollfd p[2] = {{xfd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int n = poll(p, wakeFd >= 0 ? 2 : 1, timeoutMs);
    // A signal ends the wait as Other; a poll that fails otherwise is reported as TimeUp.
    if (n < 0) return errno == EINTR ? Woken::Other : Woken::TimeUp;
    if (n == 0) return Woken::TimeUp;
    if (wakeFd >= 0 && (p[1].revents & POLLIN)) {
        char drain[64];
        // Empties the wake descriptor, or the next poll would return at once for the old bytes. It
        // must be non-blocking: the loop ends only when a read finds nothing left.
        while (read(wakeFd, drain, sizeof drain) > 0) {
        }
        return Woken::Other;
    }
    // Compared for equality, not masked: POLLIN together with POLLHUP means the connection is
    // ending, and gives Other rather than Display.
    return p[0].revents == POLLIN ? Woken::Display : Woken::Other;
}

// Events Xlib has already read off the socket no longer make the descriptor readable, so a poll
// alone would sleep while they wait. QueuedAlready counts just those, without flushing or reading
// the connection.
bool x11EventsQueued(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const auto eventsQueued = xlib().eventsQueued;
    if (!eventsQueued || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    return eventsQueued(info.info.x11.display, QueuedAlready) > 0;
#else
    (void)window;
    return false;
#endif
}

void onX11ConnectionLost(void (*lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
    using IOHandler = int (*)(Display*);
    using SetIOHandler = IOHandler (*)(IOHandler);
    auto set = reinterpret_cast<SetIOHandler>(loadedFunction("libX11.so.6", "XSetIOErrorHandler"));
    if (!set) return;
    // Stored before the handler is installed, so a loss right after finds it. With null the
    // process still ends, only without the call.
    x11Lost = lost;
    set([](Display*) -> int {
        if (x11Lost) x11Lost();
        // Xlib would end the program itself if the handler returned. _exit skips exit handlers and
        // static destructors, which could otherwise use the dead connection, so whatever must be
        // saved has to be saved in x11Lost.
        _exit(1);
    });
#else
    (void)lost;
#endif
}

// Asks libwayland for the fatal error it has recorded on SDL's display; nothing is read from the
// socket here, so a loss shows only once some other call has run into it.
bool waylandConnectionLost(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    using GetError = int (*)(wl_display*);
    auto getError = reinterpret_cast<GetError>(loadedFunction("libwayland-client.so.0", "wl_display_get_error"));
    return getError && info.info.wl.display && getError(info.info.wl.display) != 0;
#else
    (void)window;
    return false;
#endif
}

// Finds out whether the compositor announces a seat (the object that stands for input devices)
// over a short connection of its own, leaving SDL's alone. Any step that fails gives Unknown. The
// library must already be loaded, as loadedFunction does not load it.
WaylandSeat waylandSeat() {
    constexpr const char* lib = "libwayland-client.so.0";
    Wayland w;
    w.connect = reinterpret_cast<decltype(w.connect)>(loadedFunction(lib, "wl_display_connect"));
    w.disconnect = reinterpret_cast<decltype(w.disconnect)>(loadedFunction(lib, "wl_display_disconnect"));
    w.roundtrip = reinterpret_cast<decltype(w.roundtrip)>(loadedFunction(lib, "wl_display_roundtrip"));
    w.marshalFlags = reinterpret_cast<decltype(w.marshalFlags)>(loadedFunction(lib, "wl_proxy_marshal_flags"));
    w.addListener = reinterpret_cast<decltype(w.addListener)>(loadedFunction(lib, "wl_proxy_add_listener"));
    w.destroy = reinterpret_cast<decltype(w.destroy)>(loadedFunction(lib, "wl_proxy_destroy"));
    w.version = reinterpret_cast<decltype(w.version)>(loadedFunction(lib, "wl_proxy_get_version"));
    w.registryInterface = loadedFunction(lib, "wl_registry_interface");
    if (!w.connect || !w.disconnect || !w.roundtrip || !w.marshalFlags || !w.addListener || !w.destroy || !w.version ||
        !w.registryInterface)
        return WaylandSeat::Unknown;
    // Null picks the display named in the environment, or the default one.
    void* display = w.connect(nullptr);
    if (!display) return WaylandSeat::Unknown;
    // wl_display.get_registry (request 1), then one round trip: every global is announced by then.
    void* registry = w.marshalFlags(display, 1, w.registryInterface, w.version(display), 0, nullptr);
    // Written by the listener through its data pointer during the round trip, so it has to outlive
    // that call.
    bool seat = false;
    // Same members in the same order as the protocol's registry listener, since libwayland calls
    // them by position.
    struct Listener {
        void (*global)(void*, void*, uint32_t, const char*, uint32_t);
        void (*globalRemove)(void*, void*, uint32_t);
    };
    // Static because libwayland keeps the pointer instead of copying the table.
    static const Listener listener{[](void* data, void*, uint32_t, const char* interface, uint32_t) {
                                       if (std::string_view(interface) == "wl_seat") *static_cast<bool*>(data) = true;
                                   },
                                   [](void*, void*, uint32_t) {}};
    WaylandSeat result = WaylandSeat::Unknown;
    // Absent is said only after a completed round trip; a failed one may have missed the seat, so
    // it stays Unknown.
    if (registry && w.addListener(registry, reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)), &seat) == 0 &&
        w.roundtrip(display) >= 0)
        result = seat ? WaylandSeat::Present : WaylandSeat::Absent;
    // The proxy goes before the connection it belongs to, which the disconnect frees.
    if (registry) w.destroy(registry);
    w.disconnect(display);
    return result;
}

void setWindowManagerHints(SDL_Window* window, SDL_Window* owner, const WindowManagerHints& hints) {
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (!x11Window(window, x)) return;
    const Xlib& X = xlib();
    Display* d = x.display;
    // _MOTIF_WM_HINTS: which functions the window manager offers and which buttons its frame draws.
    enum : long { FuncResize = 2, FuncMove = 4, FuncMinimise = 8, FuncMaximise = 16, FuncClose = 32 };
    // Bit 1 of either mask would mean "all except those listed", so it is left out of both lists.
    enum : long { DecorBorder = 2, DecorTitle = 8, DecorMenu = 16, DecorMinimise = 32, DecorMaximise = 64 };
    long functions = FuncMove, decorations = DecorBorder | DecorTitle;
    if (hints.closeBox) {
        functions |= FuncClose;
        decorations |= DecorMenu;
    }
    if (hints.minimiseBox) {
        functions |= FuncMinimise;
        decorations |= DecorMinimise;
    }
    if (hints.maximiseBox) {
        functions |= FuncMaximise;
        decorations |= DecorMaximise;
    }
    (void)FuncResize;  // never: every window is of fixed size
    // The first item says which fields count: 1 for functions, 2 for decorations. With a close and
    // a minimise box, functions is 4 + 32 + 8 = 44 and decorations 2 + 8 + 16 + 32 = 58. Long, as
    // Xlib expects for format 32.
    long motif[5] = {1 | 2, functions, decorations, 0, 0};
    const Atom motifAtom = atom(d, "_MOTIF_WM_HINTS");
    X.changeProperty(d, x.window, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);

    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    XSizeHints size{};
    long supplied = 0;
    // Starts from the hints already on the window, so that those SDL set, such as its position,
    // survive; only the size limits change.
    X.getNormalHints(d, x.window, &size, &supplied);
    size.flags |= PMinSize | PMaxSize;
    // Equal limits are how X says that a window cannot be resized.
    size.min_width = size.max_width = w;
    size.min_height = size.max_height = h;
    X.setNormalHints(d, x.window, &size);

    if (hints.dialog) {
        long type = long(atom(d, "_NET_WM_WINDOW_TYPE_DIALOG"));
        X.changeProperty(d, x.window, atom(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<unsigned char*>(&type), 1);
        // Writing the state directly counts only before the window is shown; afterwards the window
        // manager owns this property and wants a message instead.
        long state = long(atom(d, "_NET_WM_STATE_MODAL"));
        X.changeProperty(d, x.window, atom(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<unsigned char*>(&state), 1);
        X11Window o;
        // Ties the dialog to its owner, so that the window manager keeps it above; without an
        // owner on X11 the step is skipped.
        if (owner && x11Window(owner, o)) X.setTransientFor(d, x.window, o.window);
    }
    X.flush(d);
#else
    (void)window;
    (void)owner;
    (void)hints;
#endif
}

// The root names a check window, and that window must carry the same property naming itself. Both
// have to agree before a window manager counts as running.
bool windowManagerRunning(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (!x11Window(window, x)) return false;
    long check = 0, self = 0;
    if (!readLongs(x.display, x.root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check, 1) || !check) return false;
    // A window manager that has ended leaves the root's property behind; the window it names is gone then,
    // and asking about a window that is gone is an error, which must not reach Xlib's handler (it exits).
    const Xlib& X = xlib();
    // Errors of earlier requests arrive now, at the old handler, and are not mistaken for ours.
    X.sync(x.display, False);
    xRequestFailed = false;
    auto old = X.setErrorHandler([](Display*, XErrorEvent*) -> int {
        xRequestFailed = true;
        return 0;
    });
    const bool named = readLongs(x.display, Window(check), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &self, 1);
    // Any error of our request must have arrived before the old handler is put back.
    X.sync(x.display, False);
    X.setErrorHandler(old);
    return named && !xRequestFailed && self == check;
#else
    (void)window;
    return false;
#endif
}

bool windowManagerSupports(SDL_Window* window, const char* hint) {
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (!x11Window(window, x)) return false;
    Display* d = x.display;
    Atom actualType = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Read without readLongs, as the list's length is not known beforehand: up to 4096 atoms are
    // fetched and n says how many came.
    const int status = xlib().getWindowProperty(d, x.root, atom(d, "_NET_SUPPORTED"), 0, 4096, False, XA_ATOM, &actualType,
                                                &format, &n, &after, &data);
    bool found = false;
    if (status == Success && data && actualType == XA_ATOM && format == 32) {
        const Atom wanted = atom(d, hint);
        for (unsigned long i = 0; i < n && !found; ++i) found = Atom(reinterpret_cast<long*>(data)[i]) == wanted;
    }
    if (data) xlib().free(data);
    return found;
#else
    (void)window;
    (void)hint;
    return false;
#endif
}

// Reads the border widths the window manager puts on the window. With ask it first requests them,
// which also works for a window not yet shown. On false, extents is unchanged.
bool frameExtents(SDL_Window* window, FrameExtents& extents, int timeoutMs, bool ask) {
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (!x11Window(window, x)) return false;
    const Xlib& X = xlib();
    Display* d = x.display;
    if (ask) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x.window;
        e.xclient.message_type = atom(d, "_NET_REQUEST_FRAME_EXTENTS");
        e.xclient.format = 32;
        // Sent to the root with these masks, the message reaches the window manager, which listens
        // there.
        X.sendEvent(d, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        X.flush(d);
    }
    // The answer is a property change that SDL's event loop also wants to see: look at the property
    // itself rather than taking events from SDL's queue.
    const Uint64 until = SDL_GetTicks64() + Uint64(std::max(timeoutMs, 0));
    // The property is looked at before the clock, so a timeout of 0 or less still gets one look;
    // after that every 2 ms or so.
    for (;;) {
        long v[4];
        if (readLongs(d, x.window, "_NET_FRAME_EXTENTS", XA_CARDINAL, v, 4)) {
            // The property's order is left, right, top, bottom.
            extents = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
            return true;
        }
        if (SDL_GetTicks64() >= until) return false;
        SDL_Delay(2);
    }
#else
    (void)window;
    (void)extents;
    (void)timeoutMs;
    (void)ask;
    return false;
#endif
}

// For a managed window the server passes the request to the window manager, which decides the
// place; the window need not have moved when this returns.
void moveFrame(SDL_Window* window, int x, int y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window w;
    if (!x11Window(window, w)) return;
    xlib().moveWindow(w.display, w.window, x, y);
    xlib().flush(w.display);
#else
    (void)window;
    (void)x;
    (void)y;
#endif
}

// Asks the window manager to raise and focus the window. Does nothing when it does not list the
// hint as supported.
void activateWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (!x11Window(window, x) || !windowManagerSupports(window, "_NET_ACTIVE_WINDOW")) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.window;
    e.xclient.message_type = atom(x.display, "_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // from an application
    // No time of a user action is given, so a window manager that guards the focus may decline.
    e.xclient.data.l[1] = CurrentTime;
    xlib().sendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    xlib().flush(x.display);
#else
    (void)window;
#endif
}

}  // namespace platform::sdl
