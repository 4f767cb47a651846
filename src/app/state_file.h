#pragma once
// What the player last chose for the window, kept between runs in $XDG_STATE_HOME/morvane/window.state (not
// the settings file, which is the player's own): full screen or not, and the scale once they changed it.

#include <string>

#include "app/options.h"

namespace morvane {

// Where the file is, or empty when no state folder is known.
std::string statePath();

// Fills in what neither the command line nor the settings file gave. A missing or unreadable file leaves the
// defaults; a line it does not know is skipped.
void applyStateFile(const std::string& path, Options& options);

// Keeps the window's state for the next run: full screen, and the scale when scaleChanged. Trouble writing it
// is said once on standard error.
void rememberWindowState(const std::string& path, bool fullscreen, int scale, bool scaleChanged);

}  // namespace morvane
