#pragma once
// Which file a game folder's 3rd.scn is, and how a text script's bytes are read: the one rule that the
// player's reset before the staff roll, --watch and every morvane-scn command follow.
//
// The kind: the compiled scenario begins with its record count, -1 ... 1000, two bytes that no text begins
// with (the second would be a control byte, or the pair FF FF), and its empty strings and zero switches hold
// NUL bytes, which no text does. Anything else is a text script.
//
// The charset: CP932, as the original's scripts are, unless the bytes begin with the UTF-8 byte-order mark,
// or are valid UTF-8 with characters beyond ASCII and no plausible CP932 text (they read as CP932 with a
// byte that is no character, or with half-width katakana, which UTF-8 Japanese read as CP932 is full of). A
// script of ASCII alone reads the same either way.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace morvane {

bool isCompiledScenario(std::span<const uint8_t> bytes);
inline bool isCompiledScenario(std::string_view bytes) {
    return isCompiledScenario(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

enum class ScriptCharset { Cp932, Utf8 };

struct ScriptReading {
    ScriptCharset charset = ScriptCharset::Cp932;
    size_t skip = 0;  // bytes of the byte-order mark, which is no part of the text
};

ScriptReading scriptReadingOf(std::string_view bytes);

// Valid UTF-8 holding at least one character beyond ASCII.
bool isUtf8BeyondAscii(std::string_view bytes);

}  // namespace morvane
