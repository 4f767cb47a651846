#pragma once
// The XDG base folders where a user's settings and saved state live, and the folders made on the way.

#include <string>

#include "platform/files/files.h"  // makeFolders

namespace platform {

// $XDG_DATA_HOME, else $HOME/.local/share; $XDG_CONFIG_HOME, else $HOME/.config. A relative value is ignored
// as the base directory rules say, and *note then says so (empty otherwise). Empty when no home is known.
std::string xdgDataHome(std::string* note = nullptr);
std::string xdgConfigHome(std::string* note = nullptr);
// $XDG_STATE_HOME, else $HOME/.local/state: what the program keeps between runs that is no setting.
std::string xdgStateHome(std::string* note = nullptr);

// The user's pictures folder as xdg-user-dir names it: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
// ("$HOME/..." or an absolute path), else $HOME/Pictures. Empty when no home is known.
std::string xdgPicturesDir();

}  // namespace platform
