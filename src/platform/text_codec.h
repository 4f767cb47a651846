#pragma once
// Conversion between the game's strings (UTF-16), the ANSI code page of its files (CP932) and the
// UTF-8 the platform speaks.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bytes in code page 932 to UTF-16. Never fails: each byte that does not start a valid character
// decodes to U+FFFD on its own, and decoding resumes at the next byte.
std::u16string fromCp932(std::string_view bytes);
// True when fromCp932 had to replace a byte; for the one-line diagnostics of the loaders.
bool hasInvalidCp932(std::string_view bytes);

// UTF-16 to code page 932; nullopt when a character has no CP932 form (badIndex: its code-unit index).
std::optional<std::string> toCp932(std::u16string_view text, size_t* badIndex = nullptr);

// UTF-16 <-> UTF-8. Unpaired surrogates become U+FFFD; invalid UTF-8 sequences become U+FFFD per byte.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

}  // namespace platform
