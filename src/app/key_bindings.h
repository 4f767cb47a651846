#pragma once
// Every key the player takes, in one table: --help lists it and a test holds the README's list to it.

#include <span>
#include <string_view>

namespace morvane {

struct KeyBinding {
    std::string_view keys;    // as a player names them: "F12 or Alt+S"
    std::string_view action;  // what they do
};

std::span<const KeyBinding> keyBindings();

}  // namespace morvane
