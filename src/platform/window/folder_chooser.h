#pragma once
// Asking the desktop for a folder: its file chooser portal over D-Bus, else zenity, else kdialog.

#include <string>

namespace platform {

struct FolderChoice {
    enum class Kind { Chosen, Cancelled, NoChooser } kind = Kind::NoChooser;
    std::string folder;  // Chosen: the folder's path
    std::string why;     // NoChooser: what was tried and why none could ask
};

// Shows the desktop's folder chooser with this title and waits for the answer: called off the user-interface
// thread. parentWindow names the window it belongs to as the portal spells it ("x11:XID"), or is empty.
using FolderAsker = FolderChoice (*)(const std::string& title, const std::string& parentWindow);

}  // namespace platform
