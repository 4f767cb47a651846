#pragma once
// A game controller as the player sees one: its buttons under the names SDL's mapping database gives them,
// the actions they are bound to (remappable in the settings file), and the left stick and D-pad turned into
// held directions that repeat. Pure logic: the SDL host feeds it and routes the actions.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// In the order of SDL's game controller buttons.
enum class PadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

enum class PadAction : int {
    None,
    Go,        // as a click: go on, take the lit choice; in a menu or a dialog, take the lit entry or button
    TextMode,  // as Esc: whole text at once or typed again; in a menu or a dialog, Cancel
    Up, Down, Left, Right,
    Exit,      // the exit notice, as the menu's exit command
    About,     // the about box
    Menu,      // the menu bar, as F10
    Backlog,   // the backlog, as Page Up
};

// "a", "dpup", ...: SDL's names, as mapping strings spell them. nullopt for a name that is none of them.
std::optional<PadButton> padButtonNamed(std::string_view name);
std::string_view padButtonName(PadButton b);
std::optional<PadAction> padActionNamed(std::string_view name);
std::string_view padActionName(PadAction a);

class PadBindings {
public:
    // A on go, B on text-mode, the D-pad on the four directions, Start on exit, Back on about, X on the menu
    // bar, the left shoulder on the backlog.
    PadBindings();
    PadAction action(PadButton b) const { return actions_[size_t(b)]; }
    // The buttons bound to an action, in button order.
    std::vector<PadButton> buttons(PadAction a) const;

    // "ACTION=BUTTON,...": each action named gives up its default buttons and takes those named for it
    // (BUTTON none: no button); a button named moves to its new action. False, with nothing changed, when
    // an action or a button is not known.
    bool apply(std::string_view list);
    // The list that gives these bindings from the defaults (empty for the defaults).
    std::string describe() const;

    bool operator==(const PadBindings&) const = default;

private:
    std::array<PadAction, size_t(PadButton::Count)> actions_{};
};

// The key of the toolkit a menu or a dialog takes for an action (0: none).
int padKey(PadAction a);

// The left stick and the held direction buttons: a direction is taken when the stick leans past
// kStickLean (of 32767) and let go when it comes back within kStickDeadZone, and a held direction repeats,
// first after kRepeatDelayMs, then every kRepeatIntervalMs.
class PadDirections {
public:
    static constexpr int kStickLean = 16000;
    static constexpr int kStickDeadZone = 8000;
    static constexpr uint64_t kRepeatDelayMs = 400;
    static constexpr uint64_t kRepeatIntervalMs = 150;

    // A direction action pressed (a D-pad button) or let go; press returns the action to take now.
    PadAction press(PadAction direction, uint64_t now);
    void release(PadAction direction);
    // The stick's position; returns the action of a direction it newly leans to (None otherwise).
    PadAction stick(int x, int y, const PadBindings& bindings, uint64_t now);
    // The repeat due by now, if any.
    PadAction repeat(uint64_t now);
    // When the next repeat is due (UINT64_MAX while nothing is held).
    uint64_t nextDue() const;
    // Everything let go (the pad was unplugged).
    void clear();

private:
    PadAction held_ = PadAction::None;
    uint64_t due_ = 0;
    PadAction stick_ = PadAction::None;  // where the stick leans
};

// A gamecontrollerdb.txt, bounded before SDL parses it: at most kMaxBytes, lines of at most kMaxLine bytes
// and kMaxMappings mapping lines. Comments and blank lines are dropped; an overlong line is dropped; lines past
// the count are dropped. `notes` says, in one line each, what was dropped.
struct PadMappingText {
    static constexpr size_t kMaxBytes = 1u << 20;
    static constexpr size_t kMaxLine = 4096;
    static constexpr size_t kMaxMappings = 10000;
    std::string text;      // the mapping lines kept, one a line
    size_t mappings = 0;
    std::vector<std::string> notes;
};
PadMappingText boundPadMappings(std::string_view file, const std::string& name);
// The file at path, bounded: nothing, without a note, when there is none; nothing, with a note, when it
// cannot be read or is larger than kMaxBytes.
PadMappingText readPadMappings(const std::string& path);

}  // namespace platform
