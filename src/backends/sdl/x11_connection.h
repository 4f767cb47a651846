#pragma once
// The display connection behind an SDL window: the file descriptor of the X connection, so that the host
// can sleep until the display has something for it instead of asking it on every timer tick, and what
// happens when the connection to the display is lost.

#include <string>

struct SDL_Window;

namespace platform::sdl {

// A function of a library SDL has loaded, found at run time: the program does not link the display
// libraries itself, and does not load them when SDL runs on another system.
void* loadedFunction(const char* library, const char* name);

// -1 when the window is not on X11.
int x11ConnectionFd(SDL_Window* window);
// The window as the desktop's portals name a parent window: "x11:" and its X id in hex; empty elsewhere.
std::string portalWindowName(SDL_Window* window);
// Whether the descriptor has data to read within timeoutMs (0: just look).
bool waitReadable(int fd, int timeoutMs);
// Sleeps until the X connection has data, wakeFd is written to (its data is read away), a signal arrives, or
// timeoutMs pass. A signal counts: SDL turns SIGINT and SIGTERM into a quit event at its next look at the
// queue. Display: only the X connection has data. An xfd of -1 is not watched.
enum class Woken { TimeUp, Display, Other };
Woken waitForDisplay(int xfd, int wakeFd, int timeoutMs);
// Whether Xlib already holds events it read with some reply (after a picture was pushed, say): they are
// in no descriptor's data any more, so only asking SDL for events finds them.
bool x11EventsQueued(SDL_Window* window);

// Xlib's own handler for a lost connection calls exit(), ending the program in the middle of whatever it
// was doing. With this, lost() runs instead; it must not return (Xlib ends the process if it does).
void onX11ConnectionLost(void (*lost)());
// Whether the window's Wayland connection has failed (the compositor went away); false on other systems.
bool waylandConnectionLost(SDL_Window* window);

// What the Wayland compositor SDL would connect to (WAYLAND_DISPLAY, else wayland-0) says of its seats.
// SDL 2.26's Wayland driver crashes as it starts when there is none.
enum class WaylandSeat { Unknown, Absent, Present };  // Unknown: no compositor, or it could not be asked
WaylandSeat waylandSeat();

// What a window tells the window manager, set while it is still hidden: most window managers read these
// once, when the window is first shown. Every window is of fixed size.
struct WindowManagerHints {
    bool dialog = false;  // a dialog: modal and transient for its owner
    bool closeBox = true;
    bool minimiseBox = true;
    bool maximiseBox = false;
};
// Sets _MOTIF_WM_HINTS (functions and decorations), WM_NORMAL_HINTS min = max, and for a dialog the dialog
// window type, _NET_WM_STATE_MODAL and WM_TRANSIENT_FOR owner. Does nothing off X11.
void setWindowManagerHints(SDL_Window* window, SDL_Window* owner, const WindowManagerHints& hints);

// The frame a window manager puts around a window, in pixels on each side.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
// Whether a window manager runs on the window's X screen (_NET_SUPPORTING_WM_CHECK names a live window).
bool windowManagerRunning(SDL_Window* window);
// Whether the window manager lists the hint (an atom's name) in _NET_SUPPORTED.
bool windowManagerSupports(SDL_Window* window, const char* hint);
// The window's _NET_FRAME_EXTENTS, waiting up to timeoutMs for the window manager to set it; with ask, a
// hidden window first asks for it (_NET_REQUEST_FRAME_EXTENTS). False when it is not set by then.
bool frameExtents(SDL_Window* window, FrameExtents& extents, int timeoutMs, bool ask);
// Asks the window manager to put the frame's top-left corner at x, y (ICCCM north-west gravity: a
// position asked for is the frame's, not the client's).
void moveFrame(SDL_Window* window, int x, int y);
// Asks the window manager to show the window again and give it the focus (_NET_ACTIVE_WINDOW, as a
// program does, not a pager): unlike mapping it again, this also holds when the window manager has not yet
// unmapped a window it is minimising. Does nothing off X11 or where the window manager does not list it.
void activateWindow(SDL_Window* window);

}  // namespace platform::sdl
