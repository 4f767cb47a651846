/*
 * Compares the primary part of a language tag, without regard to letter case, with the codes of
 * three languages.
 */
#include "platform/text/text_language.h"

namespace platform {

bool laidOutAsOriginal(std::string_view tag) {
    const std::string_view primary = tag.substr(0, tag.find_first_of("-_.@"));
    if (primary.empty()) return true;
    auto is = [&](std::string_view code) {
        if (primary.size() != code.size()) return false;
        // Setting bit 0x20 lowers ASCII capitals, so "JA" matches "ja".
        for (size_t i = 0; i < code.size(); ++i)
            if ((primary[i] | 0x20) != code[i]) return false;
        return true;
    };
    return is("ja") || is("zh") || is("ko") || is("jpn") || is("zho") || is("chi") || is("kor");
}

}  // namespace platform
