#pragma once
// The one user-interface thread: queued input, timers and presenting, shared by both hosts.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/gamepad.h"
#include "platform/window/key_codes.h"

namespace platform {

struct InputEvent {
    enum class Kind { MouseDown, MouseUp, MouseMove, KeyDown, KeyUp, Pad, Close, Menu, Terminate, Wheel } kind;
    int x = 0, y = 0;    // client pixels
    int key = 0;         // KeyDown, KeyUp
    int wheel = 0;       // Wheel: notches turned, away from the player (up) positive
    int shift = 0;
    // The second press of a double-click: the toolkit raises DblClick for it, not a second Click.
    bool doubleClick = false;
    PadAction pad = PadAction::None;  // Pad: a game controller's button, as bound
    MenuItem* item = nullptr;  // Menu
    Form* form = nullptr;      // the window it belongs to (nullptr: the main form)
};

// Thrown by Host::End to end the program at once, from wherever it is called.
struct ProgramEnd {
    int code = 0;
};

class Host;

class EventLoop {
public:
    explicit EventLoop(Host& host) : host_(host) {}
    Host& host() const { return host_; }

    void setMainForm(Form& form);
    Form* mainForm() const { return main_; }
    void addTimer(Timer& t);
    const std::vector<Timer*>& timers() const { return timers_; }

    // The clock the timers tick on. 0 (exact): a timer fires its interval after it was started or last
    // fired. Else the ticks of a system clock this many microseconds long, counted from the host's clock
    // zero, as the game's home system had them: an interval is raised to at least kMinTimerIntervalMs
    // and counts from the last clock tick, and the timer fires on the first tick at or after that, so
    // its period is a whole number of ticks.
    void setTimerClock(uint32_t tickMicros) { tickMicros_ = tickMicros; }
    uint32_t timerClock() const { return tickMicros_; }
    static constexpr int kMinTimerIntervalMs = 10;
    // When a timer of this interval, started or fired at the time from, is next due (in whole
    // milliseconds: the first one at or after its clock tick).
    uint64_t dueAfter(uint64_t from, int intervalMs) const;

    void post(const InputEvent& e) { queue_.push_back(e); }
    bool hasPending() const { return !queue_.empty(); }

    // Processes every pending event and due timer, then returns (the toolkit's DoEvents).
    void DoEvents();
    // One round of the loop: tasks posted from other threads, pending input, due timers, present.
    void runOnce();
    // From any thread: a task for the loop's thread, run at the start of its next round (never inside a
    // handler's DoEvents). It calls the host's wake-up, so a host asleep until its next timer wakes for it.
    void postTask(std::function<void()> task);
    // How another thread wakes the host's wait (safe to call from any thread); set before tasks are posted.
    void setWakeUp(std::function<void()> wake);
    // When the next enabled timer is due (UINT64_MAX when none).
    uint64_t nextDue() const;
    uint64_t now() const;

    // A modal window: input to other forms is dropped while it is up.
    void pushModal(Form& f) { modal_.push_back(&f); }
    void popModal() { if (!modal_.empty()) modal_.pop_back(); }
    Form* modalForm() const { return modal_.empty() ? nullptr : modal_.back(); }

    void dispatch(const InputEvent& e);
    void runDueTimers();

    // Called for a Terminate event (the system asks the program to end).
    std::function<void()> onTerminate;
    // Called for the screenshot key (F12, or Alt+S), which never reaches the game; unset, the key does nothing.
    std::function<void()> onScreenshotKey;
    // Sees the main form's input (mouse, keys, wheel) before the game does; true when it took the event, which
    // the game then never sees. nested: the event arrived while a handler of the game processes pending events.
    // Unset, every event goes to the game (the wheel to nobody).
    std::function<bool(const InputEvent& e, bool nested)> inputFilter;
    // Sees every key of the main form pressed or let go, first, whoever takes it then: the keys that act while
    // held (skip on Ctrl) must see each, and that another key came with them. Unset, keys go as ever.
    std::function<void(const InputEvent& e)> keyWatcher;

    // While held no timer fires (the game's clock stands still); on release each timer is due as long after
    // as it was due before, so nothing of its work is lost or hurried.
    void holdTimers(bool hold);
    bool timersHeld() const { return heldSince_.has_value(); }

    // Keys of the main window that an extra takes before the game (V for speech): a taker that returns true
    // keeps the key from the game and from the takers after it.
    std::vector<std::function<bool(int key, int shift)>> keyTakers;

    // The last pointer position over the main form, for the cursor.
    int mouseX = -1, mouseY = -1;

private:
    Host& host_;
    uint32_t tickMicros_ = 0;
    Form* main_ = nullptr;
    std::vector<Timer*> timers_;
    std::deque<InputEvent> queue_;
    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
    std::function<void()> wake_;
    std::vector<Form*> modal_;
    Control* pressed_ = nullptr;
    bool pressedOnForm_ = false;
    int dispatching_ = 0;  // dispatches under way, one inside the other while a handler processes events
    std::optional<uint64_t> heldSince_;
};

}  // namespace platform
