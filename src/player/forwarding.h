#pragma once
// Skip and auto-forward, keys the original left unused. Skip (Ctrl held, or Tab on and off) goes on by itself
// as fast as each step can be shown: the text whole, the marker not waited for, a transition cut to its last
// step, no sound effect started (music still changes). It stops at a text not read before (unless skip =
// all), at choices, before the end marker, and when Ctrl is let go. Auto-forward (A) goes on once a line is
// complete, after a delay that grows with its length (and, with speech on and an engine that tells, once the
// line has been spoken); it stops at choices, before the end marker and at a click. While one is on, a mark
// says so in the text window's corner (drawn by the host, never in the game's surfaces). With neither used nothing here runs: its timer stays off.

#include <cstdint>
#include <optional>

namespace morvane {

class frmTextLoad;

class Forwarding {
public:
    explicit Forwarding(frmTextLoad& form) : form_(form) {}

    // Every key the window gets, as it arrives, and every key let go.
    void keyDown(int key);
    void keyUp(int key);
    // A mouse button pressed on the window.
    void pressed();
    // The tick of TimerForward.
    void tick();

    bool skipping() const { return skip_ == Skip::Held || skip_ == Skip::On; }
    bool autoForward() const { return auto_; }
    // While skip makes its step: the sound effects are not started.
    bool quiet() const { return quiet_; }

    // Ctrl must be held this long alone before skip starts, so that Ctrl+C and the other Ctrl keys never skip.
    static constexpr uint64_t kHoldMs = 200;
    // Skip makes a step every this many milliseconds of the clock, the steps due made at each tick of its
    // timer (every kTickMs, later on a coarse clock).
    static constexpr uint64_t kStepMs = 2;
    static constexpr uint64_t kTickMs = 5;

private:
    enum class Skip { Off, Arming, Held, On };

    bool inGame() const;
    // One step of skip; false when skip has stopped or must wait.
    bool skipStep();
    void autoStep(uint64_t now);
    // What the last step left unfinished finished at once: the text whole, a transition at its end.
    void finishStep();
    // The record the next step plays has text this player has not read (always so without a read state).
    bool nextTextUnread() const;
    bool nextIsEnd() const;
    void stopSkip();
    // The timer on while anything is on, and the mark as the state is.
    void sync();
    void showMark();

    frmTextLoad& form_;
    Skip skip_ = Skip::Off;
    bool auto_ = false;
    bool quiet_ = false;
    bool ctrlHeld_ = false, tabHeld_ = false, autoKeyHeld_ = false;
    uint64_t armedAt_ = 0, lastStep_ = 0;
    std::optional<uint64_t> readySince_;
};

}  // namespace morvane
