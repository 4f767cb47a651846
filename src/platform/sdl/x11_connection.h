#pragma once
// The file descriptor of the X connection behind an SDL window, so that the host can sleep until the
// display has something for it instead of asking it on every timer tick.

struct SDL_Window;

namespace platform::sdl {

// -1 when the window is not on X11.
int x11ConnectionFd(SDL_Window* window);
// Whether the descriptor has data to read within timeoutMs (0: just look).
bool waitReadable(int fd, int timeoutMs);

}  // namespace platform::sdl
