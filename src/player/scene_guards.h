#pragma once
// What the scene step and the choice clicks share: when the step refuses to run, taking the choices off the
// screen, and moving Snum on.

namespace morvane {

class frmTextLoad;

// The opening runs, a line is being typed, a transition is requested or running, or the story has run past
// the last record of the table.
bool sceneStepRefuses(const frmTextLoad& form);

// The choice lines disabled and emptied; in instant mode the instant text takes clicks again.
void hideChoices(frmTextLoad& form);

// Snum one on; says so once when that leaves the table.
void advanceSnum(frmTextLoad& form);

}  // namespace morvane
