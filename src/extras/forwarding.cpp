/*
 * Turns the text of the skip and auto-delay settings into values, taking a text whole or not at
 * all.
 */
#include "extras/forwarding.h"

#include <charconv>

namespace extras {

namespace {

constexpr uint32_t kLongestDelayMs = 60000;

std::optional<uint32_t> milliseconds(std::string_view text) {
    uint32_t ms = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // from_chars stops after the 50 of "50ms" without an error, so the end is compared too; a
    // number too big for uint32_t shows in ec.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || ms > kLongestDelayMs) return std::nullopt;
    return ms;
}

}  // namespace

std::optional<SkipWhat> parseSkipWhat(std::string_view text) {
    if (text == "read") return SkipWhat::Read;
    if (text == "all") return SkipWhat::All;
    return std::nullopt;
}

bool parseAutoDelay(std::string_view text, ForwardSettings& settings) {
    const size_t plus = text.find('+');
    // Without a plus, substr(0, npos) is the whole text: "2000" gives 2000 and 50, while "2000+"
    // has an empty PER and is refused.
    const std::optional<uint32_t> base = milliseconds(text.substr(0, plus));
    const std::optional<uint32_t> per = plus == std::string_view::npos ? std::optional<uint32_t>(50) : milliseconds(text.substr(plus + 1));
    // Both parts are checked before either is stored, so a refused text leaves settings as it was.
    if (!base || !per) return false;
    settings.autoBaseMs = *base;
    settings.autoPerCharacterMs = *per;
    return true;
}

}  // namespace extras
