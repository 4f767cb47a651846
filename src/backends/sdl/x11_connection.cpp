// Kept apart from the host: the X headers define names (None, Bool, Status) that clash with ours.
#include "backends/sdl/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

namespace platform::sdl {

namespace {

// A function of a library SDL has loaded, found at run time: the program does not link the display
// libraries itself, and does not load them when SDL runs on another system.
void* loadedFunction(const char* library, const char* name) {
    if (void* f = dlsym(RTLD_DEFAULT, name)) return f;
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return handle ? dlsym(handle, name) : nullptr;
}

void (*x11Lost)() = nullptr;

}  // namespace

int x11ConnectionFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

bool waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

void onX11ConnectionLost(void (*lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
    using IOHandler = int (*)(Display*);
    using SetIOHandler = IOHandler (*)(IOHandler);
    auto set = reinterpret_cast<SetIOHandler>(loadedFunction("libX11.so.6", "XSetIOErrorHandler"));
    if (!set) return;
    x11Lost = lost;
    set([](Display*) -> int {
        if (x11Lost) x11Lost();
        _exit(1);
    });
#else
    (void)lost;
#endif
}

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

}  // namespace platform::sdl
