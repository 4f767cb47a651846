#pragma once
// Which game is played, and where its flags go when its folder cannot hold them.

#include <optional>
#include <string>

namespace morvane {

struct GameChoice {
    std::string folder;         // absolute, without a closing separator
    bool installedDemo = false; // the demo installed with the program: its flags always live in the user's data
};

// True when dir holds a file named 3RD.SCN in any case (the compiled scenario, or the text script 3rd.scn).
bool holdsScenario(const std::string& dir);

// A game folder given (--game, DIR|FILE, the settings' game, the folder chooser's answer; with mayBeFile a file
// stands for its folder): absolute and plain, without a closing separator; nullopt, with the message that says
// why it is no game folder in *problem, when it is none.
std::optional<std::string> gameFolderAt(const std::string& given, bool mayBeFile, std::string* problem);

// The folder of the demo game that comes with the program, found from the program's own folder so that a
// moved or unpacked install finds it too; empty when there is none. *installed tells the installed demo from
// the one generated in a build tree.
std::string bundledDemoFolder(const std::string& programFolder, bool* installed = nullptr);

// Without --game: the current folder if it holds a scenario, else the program's folder if it does, else the
// bundled demo. nullopt when none does.
std::optional<GameChoice> chooseGame(const std::string& currentFolder, const std::string& programFolder);

// A name for the game that stays the same for the same compiled scenario wherever its folder lies.
std::string gameId(const std::string& folder);

// $XDG_DATA_HOME/morvane/<game id>/QUVSAVE0.SAV, or empty (and why in *note) when there is no data home.
std::string flagFallbackPath(const std::string& folder, std::string* note);

}  // namespace morvane
