#pragma once
// Game controllers through SDL's game controller layer (every pad its mapping database knows, the
// SDL_GAMECONTROLLERCONFIG variable and the user's gamecontrollerdb.txt): pads opened as they are plugged
// in, closed as they go, their buttons and left stick turned into the actions they are bound to.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/gamepad.h"

namespace platform::sdl {

class Pads {
public:
    explicit Pads(const PadBindings& bindings) : bindings_(bindings) {}
    ~Pads();
    Pads(const Pads&) = delete;
    Pads& operator=(const Pads&) = delete;

    // Starts SDL's game controller layer and adds the mappings of mappingFile (when it exists), bounded.
    void start(const std::string& mappingFile);
    // Closes the pads and the layer (before SDL_Quit).
    void stop();
    // Takes a pad event (device added or removed, button, axis): the actions to carry out now go into
    // `actions`. False for any other event.
    bool handle(const SDL_Event& ev, uint64_t now, std::vector<PadAction>& actions);
    // A held direction's repeat, when due.
    PadAction repeat(uint64_t now) { return directions_.repeat(now); }
    uint64_t nextRepeat() const { return directions_.nextDue(); }
    // Some pad is open: its events come only when SDL is asked for events, so the host asks often.
    bool anyOpen() const { return !open_.empty(); }

private:
    PadBindings bindings_;
    PadDirections directions_;
    bool started_ = false;
    struct Open {
        SDL_JoystickID id;
        SDL_GameController* controller;
        int stickX = 0, stickY = 0;
    };
    std::vector<Open> open_;
};

// For tests only: MORVANE_TEST_GAMEPAD names a FIFO of lines "plug", "unplug", "down BUTTON", "up BUTTON",
// "press BUTTON" (down, then up) and "axis leftx|lefty VALUE". Each drives a virtual game controller made with
// SDL_JoystickAttachVirtual, so the pad's events come through SDL's own joystick and game controller code.
// A thread reads the FIFO; the commands are carried out on the window's thread, in the pump.
class VirtualPadFeed {
public:
    // nullptr when the variable is not set or its FIFO cannot be opened (said on standard error).
    static std::unique_ptr<VirtualPadFeed> fromEnvironment(std::function<void()> wake);
    ~VirtualPadFeed();
    // Carries out the commands read so far.
    void apply();

private:
    VirtualPadFeed(int fd, std::function<void()> wake);
    void read();
    void run(const std::string& command);

    int fd_;
    int stop_[2] = {-1, -1};
    std::function<void()> wake_;
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::string partial_;
    SDL_Joystick* joystick_ = nullptr;  // the virtual pad, as its driver holds it
    std::thread reader_;
};

}  // namespace platform::sdl
