#pragma once
// The pictures stored with the main window: its background frame, its icon and the choice cursor.
// They are drawn by code so that the repository holds their source, not a blob.

#include "platform/surface/surface.h"

namespace morvane {

// 642 x 442, 16 colours: the frame that shows around the scene view and the text window in the game.
platform::Surface windowBackground();
// 32 x 32, 16 colours.
platform::Surface windowIcon();
// 32 x 32: a yellow pointed shape outlined in black, tip at the upper left; pure magenta is transparent.
platform::Surface choiceCursor();
constexpr platform::Pixel kCursorTransparent = platform::rgb(255, 0, 255);

}  // namespace morvane

namespace morvane {
// 302 x 67, 16 colours: the picture of the about box.
platform::Surface aboutPicture();
}  // namespace morvane
