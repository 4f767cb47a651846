/*
 * Finds, reads and rewrites a small INI file of settings. Reading takes the bytes through a UTF-8
 * check and parseIni to the option table, whose rows set values in a scratch Options, from which
 * the caller's unset options are then filled. Writing copies the raw text row by row, so comments
 * and unrelated lines survive, and parses the result again before the file is replaced.
 */
#include "app/settings_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "backends/adapters.h"
#include "platform/text/text_codec.h"
#include "platform/files/xdg.h"

namespace morvane {

namespace {

constexpr platform::FileCap kSettingsCap{64u << 10, "a settings file"};

// The lead byte's high bits give the number of bytes that must follow, each of the form 10xxxxxx.
// 0xE3 shifted right by 4 is 14, so two must follow; a stray 0x80 matches no case and gives -1.
// Empty text passes.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Tested before the inner loop reads, so a sequence cut off by the end of the text fails
        // without an index past it.
        if (n < 0 || i + size_t(n) >= s.size()) return false;
        for (int k = 1; k <= n; ++k)
            if ((uint8_t(s[i + size_t(k)]) >> 6) != 2) return false;
        i += size_t(n) + 1;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool rememberSetting(const std::string& path, const std::string& key, const std::string& value, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // A break in the value would start a second line of the file, so it is refused before anything
    // is touched.
    if (value.find_first_of("\n\r") != std::string::npos) return fail("a line break cannot be kept in " + path);
    // A settings file that is a link (kept with the user's other dotfiles) stays one: its target is replaced.
    const std::string& target = path;
    std::string text;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        platform::FileError readError;
        auto bytes = platform::readFile(target, kSettingsCap, &readError);
        if (!bytes) return fail(readError.text);
        text.assign(bytes->begin(), bytes->end());
    } else {
        // The text stays empty here and only the folder part is made; a bare name or a file
        // directly under / has none to make.
        const size_t slash = target.rfind('/');
        std::string why;
        if (slash != std::string::npos && slash > 0 && !platform::makeFolders(target.substr(0, slash), &why))
            return fail(why);
    }
    // The key's lines before any [section] say the new value; without one it goes before the first section.
    const std::string line = key + " = " + value;
    // The parser's line numbers, matched below against number, which counts from 1. The same key
    // inside a section is not among them.
    std::vector<int> keyLines;
    for (const platform::IniEntry& e : platform::parseIni(text).entries)
        if (e.section.empty() && e.key == key) keyLines.push_back(e.line);
    std::string out;
    bool written = false;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string_view row(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
        at = end == std::string::npos ? text.size() : end + 1;
        ++number;
        const bool isKeyLine = std::find(keyLines.begin(), keyLines.end(), number) != keyLines.end();
        // To keep scale = 2, the rows scale = 1, scale = 3, [pad] become scale = 2, [pad]: the
        // first key line is replaced, the second dropped. With no key line, [pad] triggers the
        // write and is then copied after it.
        if (!written && (isKeyLine || trimmed(row).starts_with("["))) {
            out += line + "\n";
            written = true;
            if (isKeyLine) continue;
        } else if (isKeyLine) {
            continue;
        }
        out += row;
        out += '\n';
    }
    if (!written) out += line + "\n";
    // Read back as the player will read it: a value the INI rules would cut (" ;" starts a comment) is refused.
    bool same = false;
    for (const platform::IniEntry& e : platform::parseIni(out).entries)
        if (e.section.empty() && e.key == key) same = e.value == value;
    if (!same) return fail("the value \"" + value + "\" would not read back the same from " + path);
    return platform::replaceFileAtomically(target, std::vector<uint8_t>(out.begin(), out.end()), error);
}

std::string settingsPath(std::string* note) {
    std::string config = platform::xdgConfigHome(note);
    if (config.empty()) {
        if (note && note->empty()) *note = "no home folder is known";
        return {};
    }
    return config + "/morvane/morvane.conf";
}

std::string padMappingsPath() {
    const std::string config = platform::xdgConfigHome(nullptr);
    return config.empty() ? std::string() : config + "/morvane/gamecontrollerdb.txt";
}

void applySettingsFile(const std::string& path, Options& options) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still goes on to the read, whose
    // failure is reported.
    if (path.empty() || (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)) return;
    platform::FileError error;
    auto bytes = platform::readFile(path, kSettingsCap, &error);
    if (!bytes) {
        platform::diagnostic(error.text + "; the settings are the defaults");
        return;
    }
    const std::string text(bytes->begin(), bytes->end());
    if (!validUtf8(text)) {
        platform::diagnostic(path + " is not UTF-8 text; the settings are the defaults");
        return;
    }
    const platform::IniText ini = platform::parseIni(text);
    std::vector<std::pair<int, std::string>> problems;
    auto bad = [&](int line, const std::string& why) { problems.emplace_back(line, why); };
    for (int line : ini.badLines) bad(line, "not a line of the form key = value; skipped");
    // Filled apart from the caller's options, so a row can be set freely here without touching
    // what the command line gave.
    Options file;
    for (const platform::IniEntry& e : ini.entries) {
        const std::string key = e.section.empty() ? e.key : e.section + "." + e.key;
        const OptionRow* row = findOption(key);
        if (!row || !row->inFile) {
            std::string keys;
            for (const OptionRow& known : optionTable())
                if (known.inFile) keys += (keys.empty() ? "" : ", ") + std::string(known.name);
            bad(e.line, "unknown setting \"" + key + "\"; skipped (" + keys + ")");
        } else if (!row->set(file, e.value)) {
            bad(e.line, ruleMessage(*row, key, e.value) + "; skipped");
        }
    }
    fillUnset(options, file);
    if (problems.empty()) return;
    // Malformed lines were gathered before the entries were looked at; sorting by line number
    // brings both kinds into file order.
    std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string message = "the settings file has lines that are not used:";
    for (const auto& [line, why] : problems) message += "\n  " + path + ":" + std::to_string(line) + ": " + why;
    platform::diagnostic(message);
}

}  // namespace morvane
