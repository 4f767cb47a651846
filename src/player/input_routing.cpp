// Clicks, Enter and Space all end in Form_Click, which decides from the phase whether the gesture steps
// the scene, ends the title or the staff roll, or does nothing. Esc switches the text mode.

#include "platform/event_loop.h"
#include "shell/frmTextLoad.h"

namespace morvane {

void frmTextLoad::Form_Click() {
    if (FadeMode != 0) return;
    if (EndingPhase == 1) return;
    if (TitlePhase == 3) {
        TitlePhase = 0;
        FadeMode = 2;
    }
    if (EndingPhase == 2) FadeMode = 2;
    if (ChoiceWait == -1) return;
    // After the title or the staff roll this returns at once: FadeMode is no longer 0.
    NextScene();
}

void frmTextLoad::Form_KeyDown(int16_t KeyCode, int16_t /*Shift*/) {
    // A key that arrives while the pending events are processed below comes back here and is dropped.
    if (KeyBusy != 0) return;
    KeyBusy = -1;
    DoEvents();
    switch (KeyCode) {
    case platform::KeyReturn:
    case platform::KeySpace:
        Form_Click();
        break;
    case platform::KeyEscape:
        mnuTxtSpeed_Click();
        break;
    default:
        break;
    }
    KeyBusy = 0;
}

void frmTextLoad::MainPicture_Click() { Form_Click(); }
void frmTextLoad::Picture1_Click() { Form_Click(); }
void frmTextLoad::Label5_Click() { Form_Click(); }
void frmTextLoad::Label1_Click() { Form_Click(); }

}  // namespace morvane
