// "Open a game folder…": the desktop's folder chooser, then the switch to the game chosen. The program starts
// again on it (gameChosen readies that); a folder that holds no game is refused and this game goes on.

#include "platform/diagnostics.h"
#include "platform/window/folder_chooser.h"
#include "platform/window/host.h"
#include "platform/text/text_codec.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {
constexpr uint64_t kProblemNoteMs = 8000;  // long enough to read a sentence
}

void frmTextLoad::mnuOpenGame_Click() {
    if (!gameChosen) return;
    if (!host_.chooseFolder("Open a game folder", [this](const platform::FolderChoice& c) { GameFolderChosen(c); }))
        host_.showNote(u"The folder chooser is open already");
}

void frmTextLoad::GameFolderChosen(const platform::FolderChoice& choice) {
    switch (choice.kind) {
    case platform::FolderChoice::Kind::Cancelled:
        return;
    case platform::FolderChoice::Kind::NoChooser:
        platform::diagnostic("no folder chooser: " + choice.why + "; start the game with morvane --game DIR");
        host_.showNote(u"No folder chooser: install xdg-desktop-portal with a desktop's portal, zenity or kdialog, "
                       u"or start the game with morvane --game DIR",
                       kProblemNoteMs);
        return;
    case platform::FolderChoice::Kind::Chosen:
        break;
    }
    const std::string problem = gameChosen ? gameChosen(choice.folder) : std::string("no game can be switched to");
    if (!problem.empty()) {
        platform::diagnostic(problem + "; the game goes on");
        host_.showNote(platform::fromUtf8(problem), kProblemNoteMs);
        return;
    }
    // As at exit: the sound closed, this game's flags saved, then the program ends for the switch.
    CloseAllSound();
    saveAtExit();
    End(0);
}

}  // namespace morvane
