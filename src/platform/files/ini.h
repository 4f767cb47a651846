#pragma once
// INI text (key = value lines, [section] headers, ; and # comments) read into its entries: what a reader
// over an INI library gives (the adapter in src/backends/inih, handed in by the composition root).

#include <string>
#include <vector>

namespace platform {

struct IniEntry {
    std::string section;  // empty before the first [section]
    std::string key;
    std::string value;
    int line = 0;  // 1-based
};

struct IniText {
    std::vector<IniEntry> entries;
    std::vector<int> badLines;  // lines that are neither a key = value, a section, a comment nor blank
};

using IniParser = IniText (*)(const std::string& text);

}  // namespace platform
