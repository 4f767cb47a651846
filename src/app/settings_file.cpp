#include "app/settings_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/files/ini.h"
#include "platform/text/text_codec.h"
#include "platform/files/xdg.h"

namespace morvane {

namespace {

constexpr platform::FileCap kSettingsCap{64u << 10, "a settings file"};

std::optional<bool> toBool(const std::string& v) {
    for (const char* yes : {"true", "yes", "on", "1"})
        if (v == yes) return true;
    for (const char* no : {"false", "no", "off", "0"})
        if (v == no) return false;
    return std::nullopt;
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + size_t(n) >= s.size()) return false;
        for (int k = 1; k <= n; ++k)
            if ((uint8_t(s[i + size_t(k)]) >> 6) != 2) return false;
        i += size_t(n) + 1;
    }
    return true;
}

// A locale name as gettext spells one: ll or lll, then _TERRITORY and @modifier if any (no codeset, no path).
bool isLanguageName(const std::string& v) {
    size_t i = 0;
    while (i < v.size() && std::islower(static_cast<unsigned char>(v[i]))) ++i;
    if (i < 2 || i > 3) return false;
    for (; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (!std::isalnum(c) && c != '_' && c != '@') return false;
    }
    return true;
}

}  // namespace

std::string settingsPath(std::string* note) {
    std::string config = platform::xdgConfigHome(note);
    if (config.empty()) {
        if (note && note->empty()) *note = "no home folder is known";
        return {};
    }
    return config + "/morvane/morvane.conf";
}

void applySettingsFile(const std::string& path, Options& options) {
    struct stat st {};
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
    for (const platform::IniEntry& e : ini.entries) {
        const std::string key = e.section.empty() ? e.key : e.section + "." + e.key;
        if (key == "scale") {
            char* end = nullptr;
            const long n = std::strtol(e.value.c_str(), &end, 10);
            if (e.value == "auto") {
                continue;
            } else if (e.value.empty() || *end || n < 1 || n > 16) {
                bad(e.line, "scale is auto or a whole number from 1 to 16, not \"" + e.value + "\"; skipped");
            } else if (options.scale == 0) {
                options.scale = int(n);
            }
        } else if (key == "fullscreen" || key == "mute") {
            const auto on = toBool(e.value);
            if (!on) bad(e.line, key + " is true or false, not \"" + e.value + "\"; skipped");
            else if (key == "fullscreen") options.fullscreen = options.fullscreen || *on;
            else options.mute = options.mute || *on;
        } else if (key == "soundfont") {
            if (e.value.empty()) bad(e.line, "soundfont needs a file; skipped");
            else if (options.soundfont.empty()) options.soundfont = e.value;
        } else if (key == "music-volume" || key == "sound-volume") {
            const auto volume = parseVolume(e.value);
            int& slot = key == "music-volume" ? options.musicVolume : options.soundVolume;
            if (!volume) bad(e.line, key + " is a whole number from 0 to 100, not \"" + e.value + "\"; skipped");
            else if (slot < 0) slot = *volume;
        } else if (key == "text-hook") {
            if (e.value.empty()) bad(e.line, "text-hook needs stdout, clipboard or a file; skipped");
            else if (options.textHook.empty()) options.textHook = e.value;
        } else if (key == "translation") {
            if (e.value.empty()) {
                bad(e.line, "translation needs none, a language (en, pt_BR) or a .po or .mo file; skipped");
            } else if (options.translation.empty() && options.translationLanguage.empty()) {
                // A bare language picks that game's own file, so one setting serves every game folder.
                if (isLanguageName(e.value)) options.translationLanguage = e.value;
                else options.translation = e.value;
            }
        } else if (key == "timer-clock") {
            const auto micros = parseTimerClock(e.value);
            if (!micros)
                bad(e.line, "timer-clock is exact or a tick in milliseconds from 1 to 1000, not \"" + e.value + "\"; skipped");
            else if (options.timerClockMicros < 0) options.timerClockMicros = *micros;
        } else {
            bad(e.line, "unknown setting \"" + key +
                            "\"; skipped (scale, fullscreen, soundfont, mute, music-volume, sound-volume, text-hook, "
                            "translation, timer-clock)");
        }
    }
    if (problems.empty()) return;
    std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string message = "the settings file has lines that are not used:";
    for (const auto& [line, why] : problems) message += "\n  " + path + ":" + std::to_string(line) + ": " + why;
    platform::diagnostic(message);
}

}  // namespace morvane
