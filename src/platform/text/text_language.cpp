#include "platform/text/text_language.h"

#include <mutex>

namespace platform {

namespace {

std::mutex gMutex;
std::string gLanguage;

}  // namespace

void setTextLanguage(std::string_view tag) {
    std::lock_guard lock(gMutex);
    gLanguage.assign(tag);
}

std::string textLanguage() {
    std::lock_guard lock(gMutex);
    return gLanguage;
}

bool laidOutAsOriginal(std::string_view tag) {
    const std::string_view primary = tag.substr(0, tag.find_first_of("-_.@"));
    if (primary.empty()) return true;
    auto is = [&](std::string_view code) {
        if (primary.size() != code.size()) return false;
        for (size_t i = 0; i < code.size(); ++i)
            if ((primary[i] | 0x20) != code[i]) return false;
        return true;
    };
    return is("ja") || is("zh") || is("ko") || is("jpn") || is("zho") || is("chi") || is("kor");
}

}  // namespace platform
