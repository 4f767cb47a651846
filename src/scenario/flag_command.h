#pragma once
// The FLAG command of a scene record, read once into a value and then evaluated without side effects:
//   n|ON  n|OFF            set flag n on (-1) or off (0)
//   n|ON|LABEL n|OFF|LABEL jump to LABEL when flag n is -1 / 0
//   n|m|LABEL              jump to LABEL when flags n and m are both -1
// The text is upper-cased first; nothing inside it is trimmed. n and m are flag numbers 0 ... 255 in
// decimal (a text that reads as a whole number: "12", "12.0"; "1.5" is none). A flag holding a value
// other than -1 and 0 passes no test.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// What a FLAG command does with the flags as they are.
struct FlagAction {
    // Set: flags[flag] = value. Jump: Snum = SnumChange(label). None: a test failed, nothing changes.
    // Invalid: the command is outside the grammar; the caller ignores it (reason says why).
    enum Kind { Set, Jump, None, Invalid } kind = Invalid;
    int flag = -1;  // n, when it could be read (also for None and Jump)
    int16_t value = 0;
    std::u16string label;
    std::string reason;
};

// A FLAG command as read from its text: the player's step and the story tools evaluate the same value.
struct FlagCommand {
    enum Kind { Set, IfOn, IfOff, IfBoth, Invalid } kind = Invalid;
    int n = -1;             // the flag it sets or tests, when it could be read (also for some Invalid ones)
    int m = -1;             // IfBoth: the second flag
    int16_t value = 0;      // Set: -1 on, 0 off
    std::u16string label;   // the tests: where the jump goes, the rest of the command with its bars
    std::string reason;     // Invalid: why

    bool tests() const { return kind == IfOn || kind == IfOff || kind == IfBoth; }

    // Whether a test passes; flag(k) gives the value of flag k (-1 on, 0 off, anything else neither).
    template <class ReadFlag>
    bool passes(ReadFlag flag) const {
        if (kind == IfOn) return flag(n) == -1;
        if (kind == IfOff) return flag(n) == 0;
        if (kind != IfBoth) return false;
        const bool first = flag(n) == -1;  // both flags are read in every case
        const bool second = flag(m) == -1;
        return first && second;
    }
    // The action when a test passes or fails (a Set or an Invalid command is the same either way).
    FlagAction outcome(bool pass) const;
    template <class ReadFlag>
    FlagAction evaluate(ReadFlag flag) const {
        return outcome(passes(flag));
    }
    FlagAction evaluate(const std::array<int16_t, 256>& flags) const {
        return evaluate([&flags](int k) { return flags[size_t(k)]; });
    }
};

FlagCommand parseFlagCommand(std::u16string_view command);

inline FlagAction evaluateFlagCommand(std::u16string_view command, const std::array<int16_t, 256>& flags) {
    return parseFlagCommand(command).evaluate(flags);
}

}  // namespace morvane
