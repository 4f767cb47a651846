// Hit testing walks the same stacking order the compositor draws, from the top down, so that the control a
// click reaches is the one the player sees there.

#include "platform/window/hit_test.h"

namespace platform {

namespace {

bool inside(const Control& c, int x, int y) {
    return x >= c.left() && y >= c.top() && x < c.left() + c.width() && y < c.top() + c.height();
}

// (x, y) in the box's client pixels.
Control* hitIn(const Container& box, int x, int y) {
    for (Control* child : box.children()) {
        if (!child->visible()) continue;
        if (!inside(*child, x, y)) continue;
        if (auto* label = dynamic_cast<Label*>(child); label && !label->enabled()) continue;
        if (child->isContainer()) {
            auto* inner = static_cast<Container*>(child);
            int off = inner->clientOffset();
            if (Control* hit = hitIn(*inner, x - child->left() - off, y - child->top() - off)) return hit;
        }
        return child;
    }
    return nullptr;
}

}  // namespace

Control* hitTest(Form& form, int x, int y) {
    if (x < 0 || y < 0 || x >= form.clientWidth() || y >= form.clientHeight()) return nullptr;
    return hitIn(form, x, y);
}

Cursor cursorAt(Form& form, int x, int y) {
    Control* hit = hitTest(form, x, y);
    return hit ? hit->cursor() : Cursor::Arrow;
}

}  // namespace platform
