#pragma once
// A window's pixels in memory shared with a local X server, sent with MIT-SHM without waiting for the server
// to answer. SDL's own window surface does the same put and then a round trip (XSync) on every update, so
// that it may write the memory again at once: a typed character then cost a sleep and a wake on the server's
// answer. Here the server says by an event when it has read a put, and the memory is written again only
// after that (it nearly always has by the next tick); the event is taken out of Xlib's queue without a look
// at SDL's. A small change goes in the request itself, with no event back.

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace platform::sdl {

class X11Framebuffer {
public:
    // width x height pixels, 0x00RRGGBB each, for the window; null when it is not on a local X server with
    // MIT-SHM, or the window's visual is not 24-bit colour in 32-bit pixels (SDL's surface does those).
    static std::unique_ptr<X11Framebuffer> create(SDL_Window* window, int width, int height);
    ~X11Framebuffer();
    X11Framebuffer(const X11Framebuffer&) = delete;
    X11Framebuffer& operator=(const X11Framebuffer&) = delete;

    int width() const;
    int height() const;
    int pitch() const;  // bytes from one row to the next
    // The pixels, to be written once the server has read the last put: waits for that when it has not
    // said so yet (nearly never: a tick later it has long done so).
    uint8_t* pixelsToWrite();
    struct Part {
        int x, y, w, h;
    };
    // Sends the parts (window pixels) to the window, without waiting: from the shared memory, or, up to
    // kPlainPutPixels in all, in the request itself.
    void put(const Part* parts, int count);
    static constexpr int64_t kPlainPutPixels = 16384;
    // Takes the server's word that it read a put out of Xlib's queue, reading what the connection holds;
    // true when that leaves nothing else there, so that nobody needs to look at SDL's queue for it.
    bool takeCompletions();
    // Whether a put was sent whose completion has not been read yet.
    bool awaitingCompletion() const { return !putDone(); }

private:
    struct State;
    explicit X11Framebuffer(std::unique_ptr<State> state);
    bool putDone() const;
    std::unique_ptr<State> state_;
};

}  // namespace platform::sdl
