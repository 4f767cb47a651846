// Any charset iconv knows to UTF-8, for translation files written in a legacy charset.

#include <iconv.h>

#include <cerrno>

#include "backends/adapters.h"

namespace extras {

// All or nothing: an unknown charset, an invalid sequence or a character cut off at the end gives
// nullopt, never partial text.
std::optional<std::string> convertToUtf8(std::string_view text, const std::string& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    std::string in(text);
    char* src = in.data();
    size_t left = in.size();
    char buffer[1024];
    bool ok = true;
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, size_t(dst - buffer));
        // E2BIG only means the buffer is full: iconv has moved src and left past what it
        // converted, so the next round resumes there.
        if (r == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace extras
