// UTF-16 <-> UTF-8: the game's strings towards the platform, which speaks UTF-8, and paths as bytes.

#include "platform/text/text_codec.h"

#include <atomic>
#include <cstdint>

namespace platform {

namespace {

// Joins surrogate pairs, then writes one to four bytes by the size of the code point. With
// escapedBytes, lone units U+DC80 to U+DCFF come out as the raw bytes that decodeUtf8 stored in
// them; without it they become U+FFFD like other unpaired surrogates.
std::string encodeUtf8(std::u16string_view text, bool escapedBytes) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra increment skips the low half, which would otherwise be read again as unpaired.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (escapedBytes && c >= 0xDC80 && c <= 0xDCFF) {
            // U+DC83 becomes byte 0x83 and bypasses the encoding below. The pair test comes first,
            // so a low half that follows a high one is not taken for an escaped byte.
            out.push_back(char(c - 0xDC00));
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A sequence is accepted when it is complete and in its shortest form; otherwise len is 0, which
// sends the lead byte alone to the replacement branch.
std::u16string decodeUtf8(std::string_view text, bool escapeBytes) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    // The bounds test makes a sequence cut off by the end of text fail instead of reading past it.
    auto cont = [&](size_t k) { return k < text.size() && (uint8_t(text[k]) & 0xC0) == 0x80; };
    while (i < text.size()) {
        uint8_t b = uint8_t(text[i]);
        uint32_t c = 0;
        size_t len = 0;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            c = ((b & 0x1Fu) << 6) | (uint8_t(text[i + 1]) & 0x3Fu);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            c = ((b & 0x0Fu) << 12) | ((uint8_t(text[i + 1]) & 0x3Fu) << 6) | (uint8_t(text[i + 2]) & 0x3Fu);
            len = 3;
            // Overlong forms and encoded surrogates are refused. If ED B2 83 passed as U+DC83,
            // toPathBytes would turn the three bytes into the single byte 0x83.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) len = 0;
        } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            c = ((b & 0x07u) << 18) | ((uint8_t(text[i + 1]) & 0x3Fu) << 12) |
                ((uint8_t(text[i + 2]) & 0x3Fu) << 6) | (uint8_t(text[i + 3]) & 0x3Fu);
            len = 4;
            if (c < 0x10000 || c > 0x10FFFF) len = 0;
        }
        if (len == 0) {
            // b is at least 0x80 here, so the escape lands in U+DC80 to U+DCFF. One byte is
            // consumed, and the bytes after it are tried as starts of their own.
            out.push_back(escapeBytes ? char16_t(0xDC00 + b) : u'\uFFFD');
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        i += len;
    }
    return out;
}

}  // namespace

std::string toUtf8(std::u16string_view text) { return encodeUtf8(text, false); }
std::u16string fromUtf8(std::string_view text) { return decodeUtf8(text, false); }
std::string toPathBytes(std::u16string_view text) { return encodeUtf8(text, true); }
std::u16string fromPathBytes(std::string_view bytes) { return decodeUtf8(bytes, true); }

namespace {

// Not owned: the installed codec must outlive the conversions that use it. The release store pairs
// with the acquire loads, so a thread that sees the pointer also sees the codec as built.
std::atomic<const Cp932Codec*> installedCodec{nullptr};

bool allAscii(std::string_view bytes) {
    for (unsigned char b : bytes)
        if (b >= 0x80) return false;
    return true;
}

// Decodes and counts the bytes that had to be replaced.
std::u16string decodeCp932(std::string_view bytes, size_t& replaced) {
    replaced = 0;
    if (allAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());  // CP932 keeps ASCII, 0x5C and 0x7E too
    if (const Cp932Codec* codec = installedCodec.load(std::memory_order_acquire)) return codec->decode(bytes, replaced);
    std::u16string out;  // no converter at all: keep what is ASCII, replace the rest
    out.reserve(bytes.size());
    for (unsigned char b : bytes) out.push_back(b < 0x80 ? char16_t(b) : u'\uFFFD');
    replaced = bytes.size();
    return out;
}

}  // namespace

void installCp932Codec(const Cp932Codec& codec) { installedCodec.store(&codec, std::memory_order_release); }

std::u16string fromCp932(std::string_view bytes) {
    size_t replaced = 0;
    return decodeCp932(bytes, replaced);
}

bool hasInvalidCp932(std::string_view bytes) {
    size_t replaced = 0;
    if (allAscii(bytes)) return false;
    decodeCp932(bytes, replaced);
    return replaced > 0;
}

std::optional<std::string> toCp932(std::u16string_view text, size_t* badIndex) {
    bool ascii = true;
    for (char16_t c : text)
        if (c >= 0x80) ascii = false;
    if (ascii) return std::string(text.begin(), text.end());
    if (const Cp932Codec* codec = installedCodec.load(std::memory_order_acquire)) return codec->encode(text, badIndex);
    // Without a codec the first unit beyond ASCII is the one that fails; with one ASCII character
    // before it, the index is 1.
    if (badIndex) {
        *badIndex = 0;
        while (*badIndex < text.size() && text[*badIndex] < 0x80) ++*badIndex;
    }
    return std::nullopt;
}

}  // namespace platform
