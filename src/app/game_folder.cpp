#include "app/game_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "platform/files/files.h"
#include "platform/files/xdg.h"

#ifndef MORVANE_DATA_FROM_BIN
#define MORVANE_DATA_FROM_BIN "../share/games/morvane"
#endif

namespace morvane {

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool holdsScenario(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(d)) {
        if (strcasecmp(entry->d_name, "3RD.SCN") != 0) continue;
        struct stat st {};
        if (::stat((dir + "/" + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string bundledDemoFolder(const std::string& programFolder, bool* installed) {
    // Installed: <prefix>/games/morvane finds <prefix>/share/games/morvane/demo. In the build tree the demo
    // is generated into game/ beside the program.
    const std::string candidates[] = {programFolder + "/" MORVANE_DATA_FROM_BIN "/demo", programFolder + "/game"};
    for (const std::string& candidate : candidates) {
        if (isFolder(candidate) && holdsScenario(candidate)) {
            if (installed) *installed = &candidate == &candidates[0];
            char* real = ::realpath(candidate.c_str(), nullptr);
            std::string result = real ? real : candidate;
            std::free(real);
            return result;
        }
    }
    return {};
}

std::optional<GameChoice> chooseGame(const std::string& currentFolder, const std::string& programFolder) {
    if (holdsScenario(currentFolder)) return GameChoice{currentFolder, false};
    if (holdsScenario(programFolder)) return GameChoice{programFolder, false};
    // The demo generated in a build tree is a working folder of its own; the installed one is shared data.
    bool installed = false;
    std::string demo = bundledDemoFolder(programFolder, &installed);
    if (demo.empty()) return std::nullopt;
    return GameChoice{demo, installed};
}

std::string gameId(const std::string& folder) {
    // FNV-1a over the compiled scenario: cheap, and the same bytes give the same name on every machine.
    auto bytes = platform::readFile(platform::nativePath(folder + "/3RD.SCN"), platform::kScenarioCap);
    uint64_t hash = 14695981039346656037ull;
    if (bytes)
        for (uint8_t b : *bytes) hash = (hash ^ b) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string flagFallbackPath(const std::string& folder, std::string* note) {
    std::string data = platform::xdgDataHome(note);
    if (data.empty()) {
        if (note && note->empty()) *note = "no home folder is known";
        return {};
    }
    return data + "/morvane/" + gameId(folder) + "/QUVSAVE0.SAV";
}

}  // namespace morvane
