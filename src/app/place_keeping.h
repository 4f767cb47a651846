#pragma once
// Continue where you left off: at every exit the place on screen is written to the game's place file, and
// `--continue` shows it again instead of the opening; `--start` shows the pictures and the track a player
// arriving at its record would have.

#include <string>

#include "extras/story_observer.h"
#include "player/scene_view.h"
#include "shell/frmTextLoad.h"

namespace morvane {

// $XDG_DATA_HOME/morvane/<game id>/place.ini, beside the flags' fallback; empty when there is no data folder.
std::string placeFilePath(const GamePaths& paths);

// Follows the story as the game reports it, and writes the place when the game ends: the record on screen,
// the text mode and the scene view. A game ended in the opening before any step keeps the place written
// before; one ended in the end fade, the staff roll or the opening after it has finished its story, and its
// place file goes.
class PlaceKeeper final : public extras::StoryObserver {
public:
    PlaceKeeper(const frmTextLoad& form, std::string path) : form_(form), path_(std::move(path)) {}
    // The scene view the game starts from (restored by --continue, or --start's arrival).
    void startFrom(const SceneView& view) { view_ = view; }

    void at(int record, const std::string& label) override;
    void shown(const extras::ShownText& text) override;
    void closing() override;

private:
    const frmTextLoad& form_;
    std::string path_;
    SceneView view_;
    int record_ = -1;       // the record the last step acted on; -1 before any
    bool finished_ = false; // the staff roll came since
};

// --continue: the place file's place shown (true), or one line on standard error saying why not and false,
// the game then starting from its opening.
bool continueFromPlace(frmTextLoad& form, PlaceKeeper& keeper, const std::string& path);

// --start: Snum at record, the scene view as a player arriving there sees it, then the first step.
void startAtRecord(frmTextLoad& form, PlaceKeeper* keeper, int record);

}  // namespace morvane
