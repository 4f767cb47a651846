#include "app/game_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

std::optional<std::string> gameFolderAt(const std::string& given, bool mayBeFile, std::string* problem) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(given, ec);
    // Mended: a file, a loop of links or a folder that cannot be searched were all said not to exist.
    struct stat st {};
    std::string kind;
    if (ec) kind = "cannot be read: " + ec.message();
    else if (::stat(dir.c_str(), &st) != 0)
        kind = errno == ENOENT || errno == ENOTDIR ? "does not exist"
               : errno == ELOOP                    ? "is a loop of symbolic links"
                                                   : std::string("cannot be read: ") + std::strerror(errno);
    else if (S_ISREG(st.st_mode) && mayBeFile)
        dir = dir.parent_path();  // a file opened with the player stands for the game it is part of
    else if (!S_ISDIR(st.st_mode))
        kind = "is " + platform::fileKindText(st.st_mode) + ", not a folder";
    if (!kind.empty()) {
        if (problem) *problem = "the game folder \"" + given + "\" " + kind + "; give --game the folder that holds 3RD.SCN";
        return std::nullopt;
    }
    std::string folder = dir.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Mended: any folder was taken, and an empty one got a blank window and empty game files.
    if (!holdsScenario(folder)) {
        if (problem)
            *problem = "the folder \"" + (S_ISDIR(st.st_mode) ? given : folder) +
                       "\" holds no game: a game folder holds the compiled scenario 3RD.SCN (or the text script "
                       "3rd.scn) beside its pictures and music";
        return std::nullopt;
    }
    return folder;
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
