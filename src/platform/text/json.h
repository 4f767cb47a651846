#pragma once
// JSON text for the tools' line output (the runner's state lines, morvane-scn dump).

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 text as a quoted JSON string; bytes from 0x80 up pass as they are.
inline std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

}  // namespace platform
