#pragma once
// Draws a form's client area from its controls, as the screen shows it.

#include "platform/controls.h"
#include "platform/surface.h"

namespace platform {

// Renders a form's client area into rows top … top + clientHeight - 1 of out (made that size when it is
// not): its surface, then the children bottom to top, recursively.
void composeClient(const Form& form, Surface& out, int top = 0);

}  // namespace platform
