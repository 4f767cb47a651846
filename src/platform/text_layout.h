#pragma once
// What line breaking needs to know of a character, shared by the label wrapping and the message box.

namespace platform {

// Wide (CJK and later) characters: a line may break beside any of them, with no blank needed.
constexpr bool isWideChar(char16_t c) { return c >= 0x2E80; }

}  // namespace platform
