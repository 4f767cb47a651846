#pragma once
// The conversions of scenario text to numbers that the game's commands rely on.
//
// A text reads as a number when it is: blanks (space, tab), an optional sign, digits with an optional
// fraction (".5" and "5." count), an optional exponent (e or E, optional sign, digits), blanks. So "2",
// " 2 ", "2.0", "+2" and "2e0" all read as 2. Anything else (the empty text, "2x", "0x10", "１") does
// not read as a number, and a command whose value does not read as a number gives no command at all.

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane {

std::optional<double> readDecimal(std::u16string_view text);

// readDecimal, then rounded to the nearest integer with halves to even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0);
// nullopt when the text is no number or the rounded value lies outside -32768 ... 32767.
std::optional<int16_t> toInteger(std::u16string_view text);

}  // namespace morvane
