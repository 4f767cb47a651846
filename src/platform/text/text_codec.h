#pragma once
// Conversion between the game's strings (UTF-16), the ANSI code page of its files (CP932) and the
// UTF-8 the platform speaks.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Code page 932 beyond ASCII, over a library. One is installed by the program's composition root (and by a
// test's own set): the scenario's readers and the path reader that need it are pure functions far below any
// object that could carry it, and the code page is the same whatever a run decides. Until one is installed,
// ASCII converts and every other byte is replaced (and no other character encodes).
class Cp932Codec {
public:
    virtual ~Cp932Codec() = default;
    // As fromCp932, counting the bytes it had to replace.
    virtual std::u16string decode(std::string_view bytes, size_t& replaced) const = 0;
    // As toCp932.
    virtual std::optional<std::string> encode(std::u16string_view text, size_t* badIndex) const = 0;
};
void installCp932Codec(const Cp932Codec& codec);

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

// A file path's bytes as the game's text and back. Linux paths are bytes: a folder unzip named from a
// Japanese archive holds CP932 bytes that are no UTF-8. Each byte that is not part of valid UTF-8 stands
// as an unpaired low surrogate U+DC80 ... U+DCFF, which toPathBytes turns back into that byte, so any
// path comes back as the bytes it was.
std::u16string fromPathBytes(std::string_view bytes);
std::string toPathBytes(std::u16string_view text);

}  // namespace platform
