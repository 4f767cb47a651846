#pragma once
// The display connection behind an SDL window: the file descriptor of the X connection, so that the host
// can sleep until the display has something for it instead of asking it on every timer tick, and what
// happens when the connection to the display is lost.

struct SDL_Window;

namespace platform::sdl {

// -1 when the window is not on X11.
int x11ConnectionFd(SDL_Window* window);
// Whether the descriptor has data to read within timeoutMs (0: just look).
bool waitReadable(int fd, int timeoutMs);

// Xlib's own handler for a lost connection calls exit(), ending the program in the middle of whatever it
// was doing. With this, lost() runs instead; it must not return (Xlib ends the process if it does).
void onX11ConnectionLost(void (*lost)());
// Whether the window's Wayland connection has failed (the compositor went away); false on other systems.
bool waylandConnectionLost(SDL_Window* window);

}  // namespace platform::sdl
