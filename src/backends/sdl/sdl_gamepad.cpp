/*
 * Turns SDL game controller events into pad actions, and lets a test feed such events through a
 * FIFO. start() brings up the controller layer; from then on handle() opens and closes pads as
 * their device events come, and translates buttons and the left stick through the bindings into
 * actions for the caller to carry out. One direction tracker is shared by buttons and stick, so
 * both repeat by the same clock. In the test feed a reader thread only splits FIFO input into
 * lines under a mutex, and apply() runs them against a virtual SDL joystick, whose events return
 * through handle().
 */
#include "backends/sdl/sdl_gamepad.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/diagnostics.h"

namespace platform::sdl {

namespace {

// SDL's button numbers are ours (gamepad.h keeps their order); anything newer SDL reports is not bound.
std::optional<PadButton> padButton(Uint8 sdlButton) {
    // The check comes before the cast, so later code never sees a PadButton at or past Count.
    if (sdlButton >= Uint8(PadButton::Count)) return std::nullopt;
    return PadButton(sdlButton);
}

}  // namespace

Pads::~Pads() { stop(); }

// Can run twice, by an explicit call and again from the destructor: the list is then empty and
// started_ false. Controllers are closed while their subsystem is still up.
void Pads::stop() {
    for (Open& pad : open_) SDL_GameControllerClose(pad.controller);
    open_.clear();
    // SDL counts subsystem starts, so only a start that succeeded may be paired with a quit.
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

void Pads::start(const std::string& mappingFile) {
    // SDL reads its own database and SDL_GAMECONTROLLERCONFIG here; the pads already plugged in come as
    // device-added events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        diagnostic(std::string("game controllers cannot be used: ") + SDL_GetError());
        return;
    }
    started_ = true;
    if (mappingFile.empty()) return;
    const PadMappingText mappings = readPadMappings(mappingFile);
    for (const std::string& note : mappings.notes) diagnostic(note);
    if (mappings.mappings == 0) return;
    // SDL keeps the lines for this platform (or for none) and skips the rest.
    SDL_RWops* rw = SDL_RWFromConstMem(mappings.text.data(), int(mappings.text.size()));
    // The 1 makes SDL free rw itself, on failure too. The text is read during the call, so the
    // local mappings need not outlive it.
    if (rw && SDL_GameControllerAddMappingsFromRW(rw, 1) < 0)
        diagnostic(mappingFile + ": " + SDL_GetError() + "; its mappings are not used");
}

bool Pads::handle(const SDL_Event& ev, uint64_t now, std::vector<PadAction>& actions) {
    auto find = [&](SDL_JoystickID id) {
        return std::find_if(open_.begin(), open_.end(), [id](const Open& p) { return p.id == id; });
    };
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // In an added event, which is a device index; in the other controller events it is the
        // instance id. Hence the id is asked of the opened controller before the list is searched.
        SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
        if (!c) return true;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (find(id) != open_.end()) {
            // SDL counts opens of one device, so this drops just the extra reference and the
            // listed pointer stays valid.
            SDL_GameControllerClose(c);  // the event of a pad opened already
            return true;
        }
        open_.push_back({id, c});
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = find(ev.cdevice.which);
        if (it == open_.end()) return true;
        SDL_GameControllerClose(it->controller);
        open_.erase(it);
        // A direction held on the pad that went must not repeat on.
        directions_.clear();
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const auto button = padButton(ev.cbutton.button);
        // Events of unknown buttons or unopened pads still return true: they are pad events, with
        // nothing to do.
        if (!button || find(ev.cbutton.which) == open_.end()) return true;
        const PadAction action = bindings_.action(*button);
        if (action == PadAction::None) return true;
        if (ev.type == SDL_CONTROLLERBUTTONUP) directions_.release(action);
        else actions.push_back(directions_.press(action, now));
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto it = find(ev.caxis.which);
        if (it == open_.end()) return true;
        // An event carries one axis, but a direction needs both, so each pad keeps its last
        // values: after X 20000, an event of Y -30000 is judged as (20000, -30000).
        if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) it->stickX = ev.caxis.value;
        else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) it->stickY = ev.caxis.value;
        else return true;
        const PadAction action = directions_.stick(it->stickX, it->stickY, bindings_, now);
        if (action != PadAction::None) actions.push_back(action);
        return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYHATMOTION:
    case SDL_JOYBALLMOTION:
        return true;  // the raw joystick under the controller: nothing of its own
    default:
        return false;
    }
}

// ---- The virtual pad of the tests ----

std::unique_ptr<VirtualPadFeed> VirtualPadFeed::fromEnvironment(std::function<void()> wake) {
    const char* path = std::getenv("MORVANE_TEST_GAMEPAD");
    if (!path || !*path) return nullptr;
    // Read and write: a FIFO nobody writes to then waits instead of ending at each writer's close.
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        diagnostic(std::string("MORVANE_TEST_GAMEPAD: ") + path + " is no FIFO that can be opened");
        if (fd >= 0) close(fd);
        return nullptr;
    }
    // The constructor is private, which make_unique could not reach.
    return std::unique_ptr<VirtualPadFeed>(new VirtualPadFeed(fd, std::move(wake)));
}

VirtualPadFeed::VirtualPadFeed(int fd, std::function<void()> wake) : fd_(fd), wake_(std::move(wake)) {
    if (pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    // Started last, as the thread uses the descriptors and the wake callback at once.
    reader_ = std::thread([this] { read(); });
}

// The byte in the stop pipe ends the reader's poll. The descriptors are closed only after the
// join, since the thread reads from them until then.
VirtualPadFeed::~VirtualPadFeed() {
    if (stop_[1] >= 0) (void)!write(stop_[1], "x", 1);
    if (reader_.joinable()) reader_.join();
    for (int fd : {fd_, stop_[0], stop_[1]})
        if (fd >= 0) close(fd);
    if (joystick_) SDL_JoystickClose(joystick_);
}

void VirtualPadFeed::read() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(fds, stop_[0] >= 0 ? 2 : 1, 1000) < 0) return;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        char buffer[512];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // The FIFO is non-blocking, so a read may find nothing; the loop goes back to poll.
        if (n <= 0) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            partial_.append(buffer, size_t(n));
            size_t end;
            // A read can end inside a line: "down a\nup" queues "down a" and keeps "up" in
            // partial_ until its newline comes.
            while ((end = partial_.find('\n')) != std::string::npos) {
                commands_.push_back(partial_.substr(0, end));
                partial_.erase(0, end + 1);
            }
        }
        if (wake_) wake_();
    }
}

void VirtualPadFeed::apply() {
    std::vector<std::string> commands;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping empties the shared queue in one short lock, so the reader can go on queueing
        // while the commands run.
        commands.swap(commands_);
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        run(commands[i]);
        // A press is let go only after SDL has looked at the pad: the rest waits for the next pump.
        if (commands[i].rfind("press ", 0) == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Put at the front, ahead of lines read meanwhile, to keep the order: with "press a",
            // "down b" taken and "up b" newly read, the queue becomes "up a", "down b", "up b".
            commands_.insert(commands_.begin(), "up " + commands[i].substr(6));
            commands_.insert(commands_.begin() + 1, commands.begin() + long(i) + 1, commands.end());
            if (wake_) wake_();
            break;
        }
    }
}

void VirtualPadFeed::run(const std::string& command) {
    std::istringstream words(command);
    std::string verb, name;
    int value = 0;
    // A missing number leaves value at 0, so "axis leftx" alone centres the stick.
    words >> verb >> name >> value;
    if (verb == "plug" && !joystick_) {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        joystick_ = index < 0 ? nullptr : SDL_JoystickOpen(index);
        if (!joystick_) return diagnostic(std::string("MORVANE_TEST_GAMEPAD: no virtual pad: ") + SDL_GetError());
        // SDL maps a virtual pad itself, whatever its database says; how many mappings the database holds
        // tells a test whether the user's file and SDL_GAMECONTROLLERCONFIG reached it.
        diagnosticf("MORVANE_TEST_GAMEPAD: virtual pad plugged in, %d mappings", SDL_GameControllerNumMappings());
    } else if (verb == "unplug" && joystick_) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        // Detaching takes a device index, which shifts as devices come and go, so it is looked up
        // by instance id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    } else if ((verb == "down" || verb == "up" || verb == "press") && joystick_) {
        const auto button = padButtonNamed(name);
        if (button) SDL_JoystickSetVirtualButton(joystick_, int(*button), verb == "up" ? SDL_RELEASED : SDL_PRESSED);
    } else if (verb == "axis" && joystick_) {
        const int axis = name == "leftx" ? SDL_CONTROLLER_AXIS_LEFTX : name == "lefty" ? SDL_CONTROLLER_AXIS_LEFTY : -1;
        // Clamped before narrowing: 40000 becomes 32767, where a bare cast would wrap to a
        // negative value.
        if (axis >= 0) SDL_JoystickSetVirtualAxis(joystick_, axis, Sint16(std::clamp(value, -32768, 32767)));
    }
}

}  // namespace platform::sdl
