#pragma once
// The author's shortcuts: --start begins the game at a record without the opening, --flags sets flags for
// the run only. Applied once Form_Load has read the scenario and the flag file.

#include <string>
#include <vector>

#include "app/options.h"
#include "platform/net/websocket_server.h"
#include "shell/frmTextLoad.h"

namespace morvane {

// False, with a message in error, when --start names no record. With begin given, the text hook's websocket
// servers are put there for the caller to begin (after the first frame); else they begin at once.
bool applyStartOptions(frmTextLoad& form, const Options& options, std::string& error,
                       std::vector<platform::WebSocketServer*>* begin = nullptr);

}  // namespace morvane
