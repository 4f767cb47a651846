#pragma once
// Which control the mouse is over: the one that gets a click or a mouse move there, and the cursor it shows.

#include "platform/window/controls.h"

namespace platform {

// The control that gets a click or mouse move at client point (x, y): the topmost visible control under it;
// a disabled label lets it through to what lies beneath, else to its container. nullptr means the form.
Control* hitTest(Form& form, int x, int y);
// The cursor to show at that point.
Cursor cursorAt(Form& form, int x, int y);

}  // namespace platform
