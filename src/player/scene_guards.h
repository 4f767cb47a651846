#pragma once
// When the scene step refuses to run, shared by the step itself and the choice clicks.

namespace morvane {

class frmTextLoad;

// The opening runs, a line is being typed, a transition is requested or running, or the story has run past
// the last record of the table.
bool sceneStepRefuses(const frmTextLoad& form);

}  // namespace morvane
