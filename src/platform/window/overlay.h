#pragma once
// A picture the host shows over the main window's client area, above every control, that no surface of the
// game holds (the backlog): the game's own drawing goes on beneath it untouched, and is seen again as it is
// once the picture goes.

#include <cstdint>

#include <algorithm>

#include "platform/surface/surface.h"

namespace platform {

class Overlay {
public:
    virtual ~Overlay() = default;
    // The picture to show, with its top left at x, y in client pixels; nullptr while none shows.
    virtual const Surface* overlayPicture(int& x, int& y) const = 0;
    // Counts changes of what overlayPicture gives, so the host knows when to draw again.
    virtual uint64_t overlayVersion() const = 0;
};

// Draws the overlay's picture, if one shows, over out, whose client rows start at row top. Returns where it
// drew in out's pixels (empty when nothing shows).
Rect drawOverlay(const Overlay* overlay, Surface& out, int top = 0);

}  // namespace platform
