/*
 * Copies the part of an overlay's picture that fits the client rows of out, and returns that area.
 */
#include "platform/window/overlay.h"

namespace platform {

Rect drawOverlay(const Overlay* overlay, Surface& out, int top) {
    int x = 0, y = 0;
    const Surface* picture = overlay ? overlay->overlayPicture(x, y) : nullptr;
    if (!picture || picture->empty()) return {};
    const Rect area = Rect{x, top + y, picture->width(), picture->height()}.intersect(
        Rect{0, top, out.width(), out.height() - top});
    if (area.empty()) return {};
    for (int row = area.y; row < area.y + area.h; ++row) {
        // Maps back into the picture: with top 20 and y -5, output row 20 reads row 5.
        const Pixel* from = picture->row(row - top - y) + (area.x - x);
        std::copy_n(from, area.w, out.row(row) + area.x);
    }
    out.touch(area);
    return area;
}

}  // namespace platform
