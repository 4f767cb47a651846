#pragma once
// The backlog plugged into the game: one more observer of what it shows, drawn over its window.

#include "app/options.h"
#include "extras/backlog.h"
#include "shell/frmTextLoad.h"

namespace morvane {

// Once Form_Load has placed the text window, before the first step. The form's extras own it; the pointer
// stays good while the form lives.
extras::Backlog& useBacklog(frmTextLoad& form, const Options& options);

}  // namespace morvane
