// platform::parseIni over inih. inih names only the first line it could not read, so the text is handed
// to it one line at a time and a line that is not blank, a comment or a section and reached no key is
// counted as bad.

#include <ini.h>

#include <cstring>

#include "backends/adapters.h"

namespace platform {

namespace {

struct Reading {
    std::vector<std::string> lines;
    size_t next = 0;          // the line the reader hands over next
    bool lastReached = true;  // whether the line handed over last gave an entry (or needed none)
    std::string section;
    IniText result;

    static bool needsNoEntry(const std::string& line) {
        size_t i = line.find_first_not_of(" \t\r");
        if (i == std::string::npos || line[i] == ';' || line[i] == '#') return true;
        return line[i] == '[' && line.find(']', i) != std::string::npos;
    }
    void closeLast() {
        if (next > 0 && !lastReached) result.badLines.push_back(int(next));
    }
};

char* readLine(char* str, int num, void* stream) {
    auto& r = *static_cast<Reading*>(stream);
    r.closeLast();
    if (r.next >= r.lines.size()) return nullptr;
    const std::string& line = r.lines[r.next++];
    // A line longer than inih's buffer would be split into pieces; it is refused whole instead.
    const bool fits = line.size() + 2 < size_t(num);
    r.lastReached = fits && Reading::needsNoEntry(line);
    const std::string given = fits ? line + "\n" : std::string("\n");
    std::memcpy(str, given.c_str(), given.size() + 1);
    return str;
}

int onEntry(void* user, const char* section, const char* name, const char* value) {
    auto& r = *static_cast<Reading*>(user);
    if (!name) return 1;  // a section start (only with INI_CALL_HANDLER_ON_NEW_SECTION)
    r.result.entries.push_back({section ? section : "", name, value ? value : "", int(r.next)});
    r.lastReached = true;
    return 1;
}

}  // namespace

IniText parseIni(const std::string& text) {
    Reading r;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        r.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    ini_parse_stream(readLine, &r, onEntry, &r);
    return std::move(r.result);
}

}  // namespace platform
