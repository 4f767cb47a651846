#pragma once
// Switching to another game from the window's "Open a game folder…": the folder checked as --game checks one
// and remembered in the settings file, then the program started again on it.

#include <string>
#include <vector>

#include "app/options.h"

namespace morvane {

class frmTextLoad;

// Where the player asked to go; empty while they did not.
struct GameSwitch {
    std::string folder;
};

// Lets the form switch games: a chosen folder that holds a game is remembered as the settings' game and set
// in to; one that holds none is refused with --game's message.
void offerGameSwitch(frmTextLoad& form, GameSwitch& to);

// The command line the program starts again with: the given options that belong to the player (scale, sound,
// clock, text hook, --watch, a headless run) and --game FOLDER; not those of the game left behind (--start,
// --flags, a translation file).
std::vector<std::string> restartArguments(const Options& commandLine, const std::string& folder);

// Starts the program again on to.folder from startFolder (where it was started, so relative paths keep their
// meaning). Returns only when it could not, with status 1 and a line on standard error.
int restartWith(const GameSwitch& to, const Options& commandLine, const std::string& startFolder);

}  // namespace morvane
