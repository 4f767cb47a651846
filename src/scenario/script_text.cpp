/*
 * Tells a compiled scenario from a text script by its leading count or a NUL byte, and picks a
 * script's charset by running the UTF-8 check first and decoding as CP932 only when that leaves
 * doubt.
 */
#include "scenario/script_text.h"

#include <algorithm>
#include <string>

#include "platform/files/byte_order.h"
#include "platform/text/text_codec.h"
#include "scenario/scene_record.h"

namespace morvane {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool halfWidthKatakana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

}  // namespace

bool isCompiledScenario(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) return false;
    // Signed, so FF FF reads as -1; a text starting "KE" gives 0x454B, 17739, far out of range.
    const int count = int16_t(platform::le16At(bytes.data()));
    if (count >= -1 && count <= SceneTableArray::kLast) return true;
    return std::find(bytes.begin(), bytes.end(), uint8_t(0)) != bytes.end();
}

bool isUtf8BeyondAscii(std::string_view text) {
    bool beyond = false;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // Sequence length from the lead byte: E3 gives 3, a stray continuation byte such as 80
        // gives 0.
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // Rejects a sequence cut off by the end before the loop below could read past it.
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80) return false;
        beyond = beyond || n > 1;
        i += n;
    }
    return beyond;
}

ScriptReading scriptReadingOf(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) return {ScriptCharset::Utf8, kUtf8Mark.size()};
    // Empty and pure ASCII input also stop here, as CP932 with nothing skipped.
    if (!isUtf8BeyondAscii(bytes)) return {};
    if (platform::hasInvalidCp932(bytes)) return {ScriptCharset::Utf8, 0};
    const std::u16string asCp932 = platform::fromCp932(bytes);
    // For example, UTF-8 "é" is C3 A9, two half-width katakana in CP932.
    if (std::any_of(asCp932.begin(), asCp932.end(), halfWidthKatakana)) return {ScriptCharset::Utf8, 0};
    return {};
}

}  // namespace morvane
