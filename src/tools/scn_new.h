#pragma once
// morvane-scn new: a playable starting folder for a new game.

#include <string>

namespace scn {

// Makes dir (new, or an empty folder) a game that plays from the opening through a three-record story to the
// staff roll: placeholders for every picture, music and sound the player names, the script 3rd.scn and its
// compiled 3RD.SCN. 1 when dir holds files already or cannot be written.
int newCommand(const std::string& dir);

}  // namespace scn
