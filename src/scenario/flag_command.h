#pragma once
// The FLAG command of a scene record, evaluated without side effects:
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

struct FlagAction {
    // Set: flags[flag] = value. Jump: Snum = SnumChange(label). None: a test failed, nothing changes.
    // Invalid: the command is outside the grammar; the caller ignores it (reason says why).
    enum Kind { Set, Jump, None, Invalid } kind = Invalid;
    int flag = -1;  // n, when it could be read (also for None and Jump)
    int16_t value = 0;
    std::u16string label;
    std::string reason;
};

FlagAction evaluateFlagCommand(std::u16string_view command, const std::array<int16_t, 256>& flags);

}  // namespace morvane
