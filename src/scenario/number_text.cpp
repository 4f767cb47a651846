/*
 * Reads UTF-16 text as a double and, on top of that, as a 16-bit integer. readDecimal checks the
 * shape by hand while copying the accepted characters to ASCII, then lets from_chars compute the
 * value; toInteger rounds that value and checks its range. Failure is nullopt, so a caller can
 * tell it from a real zero.
 */
#include "scenario/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace morvane {

namespace {
bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

std::optional<double> readDecimal(std::u16string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;

    // Check the shape first and build an ASCII copy for from_chars (which takes no '+').
    std::string ascii;
    size_t i = b;
    bool negative = false;
    if (i < e && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    size_t digits = 0;
    while (i < e && isDigit(text[i])) ascii.push_back(char(text[i++])), ++digits;
    if (i < e && text[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < e && isDigit(text[i])) ascii.push_back(char(text[i++])), ++digits;
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." pass while "", "+"
    // and "." fail.
    if (digits == 0) return std::nullopt;
    if (i < e && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < e && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(char(text[i++]));
        size_t expDigits = 0;
        while (i < e && isDigit(text[i])) ascii.push_back(char(text[i++])), ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    // Leftover characters reject the whole text: "2x" stops at the x.
    if (i != e) return std::nullopt;

    double value = 0;
    auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ptr != ascii.data() + ascii.size()) return std::nullopt;
    // from_chars leaves value unchanged here, so the result is chosen from the text: "1e999" has a
    // nonzero digit and no minus after the e and gives infinity, "1e-999" gives zero.
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity (outside every Integer range); too small as zero.
        bool huge = false;
        for (char c : ascii) {
            if (c == 'e') break;
            if (c >= '1' && c <= '9') huge = true;
        }
        size_t ePos = ascii.find('e');
        huge = huge && (ePos == std::string::npos || ascii[ePos + 1] != '-');
        value = huge ? HUGE_VAL : 0.0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<int16_t> toInteger(std::u16string_view text) {
    std::optional<double> v = readDecimal(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    if (*v < -40000.0 || *v > 40000.0) return std::nullopt;
    // To nearest, halves to even, whatever the floating-point rounding mode is.
    double r = std::floor(*v);
    // floor goes downward, so rest is never negative: -2.5 gives r = -3 and rest = 0.5, and the
    // odd r moves up to -2.
    double rest = *v - r;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    // The exact range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes
    // 32768 and fails.
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<int16_t>(r);
}

}  // namespace morvane
