#pragma once
// The main window's ties to the host it runs on (shell/platform_access.cpp).

#include "shell/frmTextLoad.h"

namespace morvane {

// Makes the form the loop's main window, gives the loop its timers, and hooks up the two ends that come from
// outside: the system's request to end (Terminate) and the loss of the display (the flags are saved, nothing
// more).
void attachToHost(frmTextLoad& form);

}  // namespace morvane
