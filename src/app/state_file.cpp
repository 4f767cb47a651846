/*
 * Keeps the window's fullscreen state and scale between runs in a small INI file, written through
 * rememberSetting. Reading fills only options that are still unset, so it must come after whatever
 * should win over it.
 */
#include "app/state_file.h"

#include <cstdlib>

#include "app/settings_file.h"
#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "backends/adapters.h"
#include "platform/files/xdg.h"

namespace morvane {

namespace {
constexpr platform::FileCap kStateCap{16u << 10, "the window's state file"};
}

std::string statePath() {
    const std::string state = platform::xdgStateHome();
    return state.empty() ? std::string() : state + "/morvane/window.state";
}

void applyStateFile(const std::string& path, Options& options) {
    if (path.empty()) return;
    auto bytes = platform::readFile(path, kStateCap);
    if (!bytes) return;
    for (const platform::IniEntry& e : platform::parseIni(std::string(bytes->begin(), bytes->end())).entries) {
        if (!e.section.empty()) continue;
        // Once set, the option blocks later fullscreen lines, so the first one counts; a value
        // other than true means false.
        if (e.key == "fullscreen" && !options.fullscreen) {
            options.fullscreen = e.value == "true";
        } else if (e.key == "scale" && !options.scale) {
            char* end = nullptr;
            const long n = std::strtol(e.value.c_str(), &end, 10);
            // The whole value must be a number: 3 is taken, while 3x, 0 and 17 leave the scale
            // unset.
            if (!e.value.empty() && !*end && n >= 1 && n <= 16) options.scale = int(n);
        }
    }
}

void rememberWindowState(const std::string& path, bool fullscreen, int scale, bool scaleChanged) {
    if (path.empty()) return;
    std::string error;
    bool ok = rememberSetting(path, "fullscreen", fullscreen ? "true" : "false", &error);
    // Skipped after a failed first write, so error still holds that reason.
    if (ok && scaleChanged) ok = rememberSetting(path, "scale", std::to_string(scale), &error);
    if (!ok) platform::diagnostic(error + "; the window's state is not kept for the next run");
}

}  // namespace morvane
