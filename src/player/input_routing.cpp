// Clicks, Enter and Space all end in Form_Click, which decides from the phase whether the gesture steps
// the scene, ends the title or the staff roll, or does nothing. Esc switches the text mode. While choices
// show, the digits 1 to 3 choose and Up and Down light one for Enter to take: keys that did nothing there.
// A game controller's buttons stand for those keys and for two menu commands.

#include "platform/window/event_loop.h"
#include "platform/window/host.h"
#include "player/choice_keys.h"
#include "shell/frmTextLoad.h"

namespace morvane {

void frmTextLoad::Form_Click() {
    if (FadeMode != kFadeIdle) return;
    if (EndingPhase == kStaffRollRunning) return;
    if (TitlePhase == kTitleWaiting) {
        TitlePhase = kTitleOff;
        FadeMode = kFadeOutRequest;
    }
    if (EndingPhase == kStaffRollDone) FadeMode = kFadeOutRequest;
    if (ChoiceWait == -1) return;
    // After the title or the staff roll this returns at once: FadeMode is no longer idle.
    NextScene();
}

void frmTextLoad::Form_KeyDown(int16_t KeyCode, int16_t /*Shift*/) {
    // A key that arrives while the pending events are processed below comes back here and is dropped.
    if (KeyBusy != 0) return;
    KeyBusy = -1;
    DoEvents();
    switch (KeyCode) {
    case platform::KeyReturn:
        // Enter takes the lit choice only when a key or the pointer lit it since these choices appeared: a
        // choice still red from the last click, under a pointer at rest, must not catch an Enter held to read on.
        if (ChoiceWait == -1 && ChoiceLitSinceShown && litChoice(*this) != 0) {
            chooseIfOffered(*this, litChoice(*this));
        } else {
            Form_Click();
        }
        break;
    case platform::KeySpace:
        Form_Click();
        break;
    case platform::KeyEscape:
        mnuTxtSpeed_Click();
        // The switch shows no change of its own while nothing is typed: say which mode it is now.
        host().showNote(mnuTxtSpeed.checked ? u"whole text" : u"typed text");
        break;
    case platform::Key1:
    case platform::Key2:
    case platform::Key3:
        chooseIfOffered(*this, KeyCode - platform::Key1 + 1);
        break;
    case platform::KeyPad1:
    case platform::KeyPad2:
    case platform::KeyPad3:
        chooseIfOffered(*this, KeyCode - platform::KeyPad1 + 1);
        break;
    case platform::KeyUp:
    case platform::KeyDown:
        moveChoiceLight(KeyCode == platform::KeyDown ? 1 : -1);
        break;
    default:
        break;
    }
    KeyBusy = 0;
}

// A game controller's buttons that stand for no key (the others come as their keys: A Enter, B Esc, the
// D-pad and the stick Up and Down, the left shoulder Page Up): the menu's commands for Start (the exit
// notice) and Back (the about box).
void frmTextLoad::Form_Pad(platform::PadAction action) {
    switch (action) {
    case platform::PadAction::Exit:
        mnuExit_Click();
        break;
    case platform::PadAction::About:
        mnuVer_Click();
        break;
    default:
        break;
    }
}

void frmTextLoad::moveChoiceLight(int step) {
    if (ChoiceWait != -1) return;
    const platform::Label* labels[] = {&Label2, &Label3, &Label4};
    // From the lit choice, whatever lit it; from none, Down lights the first and Up the last; past either end
    // it goes round.
    int n = litChoice(*this);
    if (n == 0) n = step > 0 ? 0 : 4;
    for (int tries = 0; tries < 3; ++tries) {
        n += step;
        if (n < 1) n = 3;
        if (n > 3) n = 1;
        if (labels[n - 1]->enabled()) {
            lightChoice(*this, n);
            return;
        }
    }
}

void frmTextLoad::MainPicture_Click() { Form_Click(); }
void frmTextLoad::Picture1_Click() { Form_Click(); }
void frmTextLoad::Label5_Click() { Form_Click(); }
void frmTextLoad::Label1_Click() { Form_Click(); }

}  // namespace morvane
