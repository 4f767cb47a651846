// Kept apart from the window: the X headers define names (None, Bool, Status) that clash with ours.
#include "backends/sdl/x11_framebuffer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <type_traits>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include "backends/sdl/x11_connection.h"

namespace platform::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The calls of Xlib and of its MIT-SHM extension, as SDL has loaded them; looked up once, with the window.
struct ShmCalls {
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XCreateGC) createGC = nullptr;
    decltype(&XFreeGC) freeGC = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XEventsQueued) eventsQueued = nullptr;
    decltype(&XPeekEvent) peekEvent = nullptr;
    decltype(&XNextEvent) nextEvent = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XDisplayString) displayString = nullptr;
    decltype(&XShmQueryExtension) queryExtension = nullptr;
    decltype(&XShmGetEventBase) eventBase = nullptr;
    decltype(&XShmCreateImage) createImage = nullptr;
    decltype(&XShmAttach) attach = nullptr;
    decltype(&XShmDetach) detach = nullptr;
    decltype(&XShmPutImage) putImage = nullptr;
    decltype(&XPutImage) putPlainImage = nullptr;
    bool ok = false;
};

const ShmCalls& shmCalls() {
    static const ShmCalls calls = [] {
        ShmCalls c;
        auto get = [](auto& f, const char* library, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(loadedFunction(library, name));
            return f != nullptr;
        };
        constexpr const char* x11 = "libX11.so.6";
        constexpr const char* xext = "libXext.so.6";
        c.ok = get(c.getWindowAttributes, x11, "XGetWindowAttributes") & get(c.createGC, x11, "XCreateGC") &
               get(c.freeGC, x11, "XFreeGC") & get(c.sync, x11, "XSync") & get(c.flush, x11, "XFlush") &
               get(c.eventsQueued, x11, "XEventsQueued") & get(c.peekEvent, x11, "XPeekEvent") &
               get(c.nextEvent, x11, "XNextEvent") &
               get(c.setErrorHandler, x11, "XSetErrorHandler") & get(c.displayString, x11, "XDisplayString") &
               get(c.putPlainImage, x11, "XPutImage") &
               get(c.queryExtension, xext, "XShmQueryExtension") & get(c.eventBase, xext, "XShmGetEventBase") &
               get(c.createImage, xext, "XShmCreateImage") & get(c.attach, xext, "XShmAttach") &
               get(c.detach, xext, "XShmDetach") & get(c.putImage, xext, "XShmPutImage");
        return c;
    }();
    return calls;
}

// Shared memory works only with a server on this machine; a display name of another host (or TCP to
// this one) gets SDL's surface, which sends its pixels over the connection.
bool localDisplay(const char* name) {
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

bool attachFailed = false;

}  // namespace

struct X11Framebuffer::State {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    int completionType = 0;
    unsigned long lastPut = 0;  // the request number of the last put that asked for a completion
    bool putPending = false;

    ~State() {
        const ShmCalls& X = shmCalls();
        if (attached) {
            X.detach(display, &segment);
            X.sync(display, False);  // the server lets go of the memory before it goes
        }
        if (image) {
            image->data = nullptr;  // the shared memory, not Xlib's to free
            XDestroyImage(image);
        }
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
        if (gc) X.freeGC(display, gc);
    }
};

std::unique_ptr<X11Framebuffer> X11Framebuffer::create(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    const ShmCalls& X = shmCalls();
    Display* d = info.info.x11.display;
    if (!X.ok || !localDisplay(X.displayString(d)) || !X.queryExtension(d)) return nullptr;
    auto s = std::make_unique<State>();
    s->display = d;
    s->window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (!X.getWindowAttributes(d, s->window, &attributes) || !attributes.visual || attributes.depth != 24) return nullptr;
    const Visual* v = attributes.visual;
    if (v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) return nullptr;
    s->image = X.createImage(d, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr, &s->segment,
                             unsigned(width), unsigned(height));
    if (!s->image || s->image->bits_per_pixel != 32 || s->image->byte_order != LSBFirst) return nullptr;
    s->segment.shmid = shmget(IPC_PRIVATE, size_t(s->image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (s->segment.shmid < 0) return nullptr;
    s->segment.shmaddr = static_cast<char*>(shmat(s->segment.shmid, nullptr, 0));
    s->image->data = s->segment.shmaddr;
    s->segment.readOnly = False;
    if (s->segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(s->segment.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    // Whether the server could attach it is known only from its answer: the one round trip of this window.
    attachFailed = false;
    auto old = X.setErrorHandler([](Display*, XErrorEvent*) -> int {
        attachFailed = true;
        return 0;
    });
    const bool asked = X.attach(d, &s->segment);
    X.sync(d, False);
    X.setErrorHandler(old);
    shmctl(s->segment.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
    if (!asked || attachFailed) return nullptr;
    s->attached = true;
    s->gc = X.createGC(d, s->window, 0, nullptr);
    if (!s->gc) return nullptr;
    s->completionType = X.eventBase(d) + ShmCompletion;
    return std::unique_ptr<X11Framebuffer>(new X11Framebuffer(std::move(s)));
}

int X11Framebuffer::width() const { return state_->image->width; }
int X11Framebuffer::height() const { return state_->image->height; }
int X11Framebuffer::pitch() const { return state_->image->bytes_per_line; }

bool X11Framebuffer::putDone() const {
    // The server answers in the order it was asked: anything it sent about a later request means it has
    // done the put. The sequence numbers are Xlib's, widened to unsigned long.
    return !state_->putPending || LastKnownRequestProcessed(state_->display) >= state_->lastPut;
}

uint8_t* X11Framebuffer::pixelsToWrite() {
    State& s = *state_;
    if (!putDone()) {
        // Its answer may be in the connection already, unread; else wait for the server.
        shmCalls().eventsQueued(s.display, QueuedAfterReading);
        if (!putDone()) shmCalls().sync(s.display, False);
        takeCompletions();
    }
    s.putPending = false;
    return reinterpret_cast<uint8_t*>(s.image->data);
}

void X11Framebuffer::put(const Part* parts, int count) {
    State& s = *state_;
    const ShmCalls& X = shmCalls();
    if (count <= 0) return;
    int64_t pixels = 0;
    for (int i = 0; i < count; ++i) pixels += int64_t(parts[i].w) * parts[i].h;
    if (pixels <= kPlainPutPixels) {
        // A few kilobytes (a glyph, the blinking marker) cost less in the request itself than the server's
        // word back that it read the memory, which wakes us once more and is read once more; the pixels
        // are copied out here, so the memory may be written again at once.
        for (int i = 0; i < count; ++i) {
            const Part& p = parts[i];
            X.putPlainImage(s.display, s.window, s.gc, s.image, p.x, p.y, p.x, p.y, unsigned(p.w), unsigned(p.h));
        }
        X.flush(s.display);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Part& p = parts[i];
        // Only the last put asks for its completion: the server does them in order.
        X.putImage(s.display, s.window, s.gc, s.image, p.x, p.y, p.x, p.y, unsigned(p.w), unsigned(p.h),
                   i + 1 == count ? True : False);
    }
    s.lastPut = NextRequest(s.display) - 1;
    s.putPending = true;
    X.flush(s.display);
}

bool X11Framebuffer::takeCompletions() {
    State& s = *state_;
    const ShmCalls& X = shmCalls();
    // One read of what the connection holds, then only the queue: the completions at its head are
    // dropped (looking further, or asking Xlib for an event type it lacks, reads the connection again).
    int queued = X.eventsQueued(s.display, QueuedAfterReading);
    XEvent e;
    for (; queued > 0; --queued) {
        X.peekEvent(s.display, &e);
        if (e.type != s.completionType) return false;
        X.nextEvent(s.display, &e);
    }
    return true;
}

#else

struct X11Framebuffer::State {};
std::unique_ptr<X11Framebuffer> X11Framebuffer::create(SDL_Window*, int, int) { return nullptr; }
int X11Framebuffer::width() const { return 0; }
int X11Framebuffer::height() const { return 0; }
int X11Framebuffer::pitch() const { return 0; }
bool X11Framebuffer::putDone() const { return true; }
uint8_t* X11Framebuffer::pixelsToWrite() { return nullptr; }
void X11Framebuffer::put(const Part*, int) {}
bool X11Framebuffer::takeCompletions() { return false; }

#endif

X11Framebuffer::X11Framebuffer(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11Framebuffer::~X11Framebuffer() = default;

}  // namespace platform::sdl
