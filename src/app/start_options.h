#pragma once
// The author's shortcuts: --start begins the game at a record without the opening, --flags sets flags for
// the run only. Applied once Form_Load has read the scenario and the flag file.

#include <string>

#include "app/options.h"
#include "shell/frmTextLoad.h"

namespace morvane {

// False, with a message in error, when --start names no record.
bool applyStartOptions(frmTextLoad& form, const Options& options, std::string& error);

}  // namespace morvane
