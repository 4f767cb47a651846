#pragma once
// Small drawing helpers for the parts of the window we draw ourselves (menus, message boxes, buttons).

#include <string>

#include "platform/window/controls.h"

namespace platform {

struct MenuCaption;

// The raised 3D edge of a pop-up or a button, 2 pixels wide.
void drawRaisedEdge(Surface& s, int x, int y, int w, int h);
// The sunken edge of a pressed button.
void drawPressedEdge(Surface& s, int x, int y, int w, int h);
// The 2-pixel sunken border of a 3D picture box (the text window's).
void drawSunkenEdge(Surface& s, int x, int y, int w, int h);
// A dotted focus rectangle.
void drawFocusRect(Surface& s, int x, int y, int w, int h);

// A push button with a caption (access key underlined); pressed draws it pushed in, isDefault gives it
// the black outline of the default button, focused the dotted rectangle.
void drawPushButton(Surface& s, int x, int y, int w, int h, const MenuCaption& caption, bool pressed,
                    bool isDefault, bool focused, const FontChoice& fonts);

// The icons of a message box, 32 x 32: 16 stop, 32 question, 48 exclamation, 64 information.
Surface messageIcon(int kind, const FontChoice& fonts);
// The fallbacks when a form brings no window icon or cursor image of its own (magenta is transparent).
Surface defaultWindowIcon(const FontChoice& fonts);
Surface defaultChoiceCursor();
constexpr Pixel kTransparentKey = rgb(255, 0, 255);

}  // namespace platform
