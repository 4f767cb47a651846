/*
 * Works out per-user folders from the environment, falling back on the home folder. base() holds
 * the rule the three XDG getters share, and xdgPicturesDir() builds on the config folder to find
 * its file. Paths must be absolute to be accepted, and none is created or checked for existence.
 */
#include "platform/files/xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

std::string home() {
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/') return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

std::string base(const char* variable, const char* fallback, std::string* note) {
    if (note) note->clear();
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    // Unset and empty variables fall back silently; a nonempty relative one leaves a note.
    if (value && value[0] && note)
        *note = std::string(variable) + "=\"" + value + "\" is not an absolute path and is ignored";
    std::string h = home();
    return h.empty() ? std::string() : h + "/" + fallback;
}

}  // namespace

std::string xdgDataHome(std::string* note) { return base("XDG_DATA_HOME", ".local/share", note); }
std::string xdgConfigHome(std::string* note) { return base("XDG_CONFIG_HOME", ".config", note); }
std::string xdgStateHome(std::string* note) { return base("XDG_STATE_HOME", ".local/state", note); }

std::string xdgPicturesDir() {
    const std::string h = home();
    const std::string config = xdgConfigHome();
    std::ifstream dirs(config.empty() ? std::string() : config + "/user-dirs.dirs");
    std::string line, found;
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The file is written by xdg-user-dirs-update: one KEY="VALUE" a line, the value "$HOME/..." or absolute.
    while (std::getline(dirs, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        const size_t end = line.rfind('"');
        // Without a closing quote, rfind lands on the key's own quote at key.size() - 1, so the
        // line is skipped.
        if (end < key.size()) continue;
        std::string value = line.substr(key.size(), end - key.size());
        // "$HOME/Pics" is expanded, while "$HOMER/Pics" is not and then fails the absolute test
        // below.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (h.empty()) continue;
            value = h + value.substr(5);
        }
        // No break here: the last acceptable line wins.
        if (!value.empty() && value[0] == '/') found = value;
    }
    if (!found.empty()) return found;
    return h.empty() ? std::string() : h + "/Pictures";
}

}  // namespace platform
