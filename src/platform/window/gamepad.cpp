/*
 * Holds the controller logic between raw buttons and the actions a window takes. Settings text
 * goes through the name tables into PadBindings, which maps each button to one action and can
 * write its changes back as text. Button presses and stick positions then become actions, and
 * PadDirections keeps one held direction that repeats against the time its caller passes in. The
 * mapping-file functions at the end are separate from this state: they cut a file down to bounded
 * lines and report what was dropped.
 */
#include "platform/window/gamepad.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "platform/files/files.h"
#include "platform/window/key_codes.h"

namespace platform {

namespace {

// Indexed by PadButton, so the order must follow the enum. The assertion below checks the number
// of names, not their order.
constexpr std::string_view kButtonNames[] = {"a",        "b",          "x",           "y",
                                             "back",     "guide",      "start",       "leftstick",
                                             "rightstick", "leftshoulder", "rightshoulder", "dpup",
                                             "dpdown",   "dpleft",     "dpright"};
static_assert(std::size(kButtonNames) == size_t(PadButton::Count));

// Indexed by PadAction. The assertion names Backlog as the last action, so an action added after
// it needs a name here and a new last name in the assertion.
constexpr std::string_view kActionNames[] = {"none", "go",   "text-mode", "up",   "down",
                                             "left", "right", "exit",     "about", "menu", "backlog"};
static_assert(std::size(kActionNames) == size_t(PadAction::Backlog) + 1);

bool isDirection(PadAction a) {
    return a == PadAction::Up || a == PadAction::Down || a == PadAction::Left || a == PadAction::Right;
}

// The carriage return is stripped only at the back, which takes care of lines ending in CR LF.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<PadButton> padButtonNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kButtonNames); ++i)
        if (kButtonNames[i] == name) return PadButton(i);
    return std::nullopt;
}

std::string_view padButtonName(PadButton b) { return kButtonNames[size_t(b)]; }

// Starts at 1 to leave out "none": it is a word for a missing button, and an item such as "none=a"
// is refused by apply.
std::optional<PadAction> padActionNamed(std::string_view name) {
    for (size_t i = 1; i < std::size(kActionNames); ++i)
        if (kActionNames[i] == name) return PadAction(i);
    return std::nullopt;
}

// The value is used as an index unchecked, so it must be one of the enum's actions.
std::string_view padActionName(PadAction a) { return kActionNames[size_t(a)]; }

PadBindings::PadBindings() {
    actions_[size_t(PadButton::A)] = PadAction::Go;
    actions_[size_t(PadButton::B)] = PadAction::TextMode;
    actions_[size_t(PadButton::DpadUp)] = PadAction::Up;
    actions_[size_t(PadButton::DpadDown)] = PadAction::Down;
    actions_[size_t(PadButton::DpadLeft)] = PadAction::Left;
    actions_[size_t(PadButton::DpadRight)] = PadAction::Right;
    actions_[size_t(PadButton::Start)] = PadAction::Exit;
    actions_[size_t(PadButton::Back)] = PadAction::About;
    actions_[size_t(PadButton::X)] = PadAction::Menu;
    actions_[size_t(PadButton::LeftShoulder)] = PadAction::Backlog;
}

// Unbound buttons hold None, yet asking for None gives an empty list instead of those buttons.
std::vector<PadButton> PadBindings::buttons(PadAction a) const {
    std::vector<PadButton> found;
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i] == a && a != PadAction::None) found.push_back(PadButton(i));
    return found;
}

// Parses the whole list before touching actions_, which is how a bad item leaves the bindings as
// they were. From the defaults, "go=b" frees A and takes B away from text-mode, which is then left
// without a button. One trailing comma is accepted; an empty item before another comma is not.
bool PadBindings::apply(std::string_view list) {
    std::vector<std::pair<PadAction, std::optional<PadButton>>> pairs;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) return false;
        const auto action = padActionNamed(trimmed(item.substr(0, eq)));
        const std::string_view button = trimmed(item.substr(eq + 1));
        const auto named = padButtonNamed(button);
        if (!action || (!named && button != "none")) return false;
        pairs.emplace_back(*action, named);
    }
    if (pairs.empty()) return false;
    // Clearing is finished before any button is assigned. Done pair by pair, "go=a,go=y" would
    // lose A again when the second pair cleared go.
    for (const auto& [action, button] : pairs)
        for (PadAction& a : actions_)
            if (a == action) a = PadAction::None;
    // If a button is named twice, the later pair wins.
    for (const auto& [action, button] : pairs)
        if (button) actions_[size_t(*button)] = action;
    return true;
}

// Compares the buttons action by action and writes out in full those that differ. After "go=b" the
// result is "go=b,text-mode=none": the second part is needed because text-mode lost its button,
// and apply's separate clearing pass keeps it from undoing the first.
std::string PadBindings::describe() const {
    const PadBindings defaults;
    std::string list;
    for (size_t a = 1; a < std::size(kActionNames); ++a) {
        const auto mine = buttons(PadAction(a));
        if (mine == defaults.buttons(PadAction(a))) continue;
        if (mine.empty()) list += std::string(list.empty() ? "" : ",") + std::string(kActionNames[a]) + "=none";
        for (PadButton b : mine)
            list += std::string(list.empty() ? "" : ",") + std::string(kActionNames[a]) + "=" +
                    std::string(padButtonName(b));
    }
    return list;
}

// Exit and About have no key here and give 0, as None does.
int padKey(PadAction a) {
    switch (a) {
    case PadAction::Go: return KeyReturn;
    case PadAction::TextMode: return KeyEscape;
    case PadAction::Up: return KeyUp;
    case PadAction::Down: return KeyDown;
    case PadAction::Left: return KeyLeft;
    case PadAction::Right: return KeyRight;
    case PadAction::Menu: return KeyF10;
    case PadAction::Backlog: return KeyPageUp;
    default: return 0;
    }
}

// Other actions pass straight through and do not disturb a direction being held. A new direction
// replaces the held one and restarts the delay: pressed at 1000, it is first due again at 1400.
PadAction PadDirections::press(PadAction direction, uint64_t now) {
    if (!isDirection(direction)) return direction;
    held_ = direction;
    due_ = now + kRepeatDelayMs;
    return direction;
}

// Letting go of an older direction while a newer one is held changes nothing, so the newer one
// keeps repeating.
void PadDirections::release(PadAction direction) {
    if (direction == held_) held_ = PadAction::None;
}

PadAction PadDirections::stick(int x, int y, const PadBindings& bindings, uint64_t now) {
    // The stick's four directions act as the D-pad's buttons are bound; the axis leaned to most wins.
    const int ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    // Starting from the current lean makes the band between the two thresholds keep it. Pushed
    // right to 17000 the stick takes right, at 12000 it still holds it, and at 8000 it lets go.
    PadAction to = stick_;
    if (std::max(ax, ay) <= kStickDeadZone) {
        to = PadAction::None;
    } else if (std::max(ax, ay) > kStickLean) {
        // Positive y is down, and an exact diagonal counts as vertical.
        const PadButton b = ay >= ax ? (y < 0 ? PadButton::DpadUp : PadButton::DpadDown)
                                     : (x < 0 ? PadButton::DpadLeft : PadButton::DpadRight);
        to = bindings.action(b);
    }
    // A steady lean yields its action once; what follows comes from repeat().
    if (to == stick_) return PadAction::None;
    // The old lean is released before the new one is pressed, because the new action may be a
    // non-direction by remapping, and press would then leave the old direction repeating.
    if (stick_ != PadAction::None) release(stick_);
    stick_ = to;
    return to == PadAction::None ? PadAction::None : press(to, now);
}

// The next repeat counts from now and not from the missed due time: due at 1400 but asked at 1500,
// it comes next at 1650.
PadAction PadDirections::repeat(uint64_t now) {
    if (held_ == PadAction::None || now < due_) return PadAction::None;
    // A late look repeats once; missed repeats are not made up.
    due_ = now + kRepeatIntervalMs;
    return held_;
}

uint64_t PadDirections::nextDue() const {
    return held_ == PadAction::None ? std::numeric_limits<uint64_t>::max() : due_;
}

// due_ may keep its old value, since repeat() and nextDue() ignore it while held_ is None.
void PadDirections::clear() {
    held_ = PadAction::None;
    stick_ = PadAction::None;
}

// The line number counts blank lines and comments too, so the note matches what an editor shows.
// Only the first overlong line is located; the rest are just counted.
PadMappingText boundPadMappings(std::string_view file, const std::string& name) {
    PadMappingText kept;
    size_t overlong = 0, past = 0, lineNumber = 0, firstOverlong = 0;
    while (!file.empty()) {
        const size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
        ++lineNumber;
        // Trimming comes before the length test, so surrounding blanks do not count towards
        // kMaxLine.
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        // Tested before the mapping count, so an overlong line uses up no place among the kept
        // mappings and is reported as overlong even after the limit is reached.
        if (line.size() > PadMappingText::kMaxLine) {
            if (overlong++ == 0) firstOverlong = lineNumber;
            continue;
        }
        if (kept.mappings == PadMappingText::kMaxMappings) {
            ++past;
            continue;
        }
        kept.text.append(line).push_back('\n');
        ++kept.mappings;
    }
    if (overlong)
        kept.notes.push_back(name + ":" + std::to_string(firstOverlong) + ": " + std::to_string(overlong) +
                             " line(s) longer than " + std::to_string(PadMappingText::kMaxLine) +
                             " bytes left out");
    if (past)
        kept.notes.push_back(name + ": only the first " + std::to_string(PadMappingText::kMaxMappings) +
                             " mappings are read; " + std::to_string(past) + " more left out");
    return kept;
}

PadMappingText readPadMappings(const std::string& path) {
    static constexpr FileCap kCap{PadMappingText::kMaxBytes, "a game controller mapping file"};
    FileError error;
    const auto bytes = readFile(path, kCap, &error);
    if (!bytes) {
        PadMappingText none;
        // A missing file is an ordinary case and stays silent; other failures are passed on as a
        // note.
        if (!error.missing) none.notes.push_back(error.text + "; no mappings are read from it");
        return none;
    }
    return boundPadMappings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
}

}  // namespace platform
