#pragma once
// Choosing from the keyboard: which choice is lit, lighting one, choosing one.

namespace morvane {

class frmTextLoad;

// The lit choice (1 ... 3), or 0 when none is.
int litChoice(const frmTextLoad& form);

// Lights choice n (1 ... 3) the way the pointer over it does.
void lightChoice(frmTextLoad& form, int n);

// Clicks choice n (1 ... 3) if it is on screen and can be chosen; does nothing otherwise.
void chooseIfOffered(frmTextLoad& form, int n);

}  // namespace morvane
