#pragma once
// The scripted headless runner: plays the real game code on the headless host, one command per line.

#include <string>

#include "app/options.h"

namespace morvane {

struct GamePaths;
struct GameSwitch;

// Returns the process exit code: 0 when the script ran to its end (or exited), 2 on a bad line. With
// gameSwitch, "menu open" may switch games: the script stops there and gameSwitch names the folder.
int runHeadless(const Options& options, const std::string& gameFolder, const GamePaths& paths,
                GameSwitch* gameSwitch = nullptr);

}  // namespace morvane
