#pragma once
// Draws a form's client area from its controls, as the screen shows it.

#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/window/controls.h"
#include "platform/surface/surface.h"

namespace platform {

// Renders a form's client area into rows top … top + clientHeight - 1 of out (made that size when it is
// not): its surface, then the children bottom to top, recursively.
void composeClient(const Form& form, Surface& out, int top = 0);
// The same for part of it (in out's pixels), out being of the size already.
void composeClientPart(const Form& form, Surface& out, int top, const Rect& part);

// A part of the client area (in out's pixels) that one picture shows wholly, with nothing over it:
// pixel (x, y) of the part is pixel (x - part.x + sourceX, y - part.y + sourceY) of source.
struct ShownPart {
    Rect part;
    const Surface* source = nullptr;
    int sourceX = 0, sourceY = 0;
};

// Composes one form again and again into the same surface, each time drawing only where something on it
// changed since the last time: it keeps what every control looked like when last drawn (place, caption,
// colours, which content of a picture box), so a change is found however it was made, and a picture box
// drawn into is drawn again only where its pixels changed.
class Compositor {
public:
    // Brings out up to date with the form (as composeClient would draw it) and returns where it drew, in
    // out's pixels: nothing when nothing changed. The first time, after a change of size and after
    // invalidate(), that is the whole client area. With leaveShown, a changed part that one picture shows
    // wholly (a fade step of the scene view) is not drawn into out but listed in shown(): a window can
    // draw it from that picture, one copy fewer, and out holds the form's pixels there only once
    // composeClientPart has drawn them.
    const std::vector<Rect>& compose(const Form& form, Surface& out, int top = 0, bool leaveShown = false);
    const std::vector<ShownPart>& shown() const { return shown_; }
    void invalidate() { full_ = true; }

    // More changed rectangles than this are drawn as their union.
    static constexpr size_t kMaxRects = 8;

    enum class ControlKind : uint8_t { Other, PictureBox, Label, ImageBox, Button, Container };

private:
    // What one control looked like when it was drawn; kids of a container follow it.
    struct Look {
        const Control* control = nullptr;
        const std::type_info* type = nullptr;  // the control's, with its kind
        ControlKind kind = ControlKind::Other;
        Rect area;     // what of it could be seen, in out's pixels (empty: hidden or clipped away)
        Rect content;  // a picture box's client area, clipped; an image box's picture
        uint64_t stamp = 0;  // the picture box's front image or the image box's picture
        int originX = 0, originY = 0;  // where a picture box's client area starts, unclipped
        std::u16string caption;
        FontSpec font;
        Pixel fore = 0, back = 0;
        int flags = 0;  // alignment, enabled, transparent, word wrap, border
        // As a new look, but keeping its caption's and font's storage and the kind found for its type, so
        // that a slot used again every round makes nothing anew.
        void renew() {
            static const FontSpec kNoFont;
            Look fresh;
            fresh.type = type;
            fresh.kind = kind;
            fresh.caption = std::move(caption);
            fresh.caption.clear();
            fresh.font = std::move(font);
            fresh.font = kNoFont;
            *this = std::move(fresh);
        }
        bool sameLook(const Look& o) const {
            return area == o.area && content == o.content && caption == o.caption && font == o.font &&
                   fore == o.fore && back == o.back && flags == o.flags && originX == o.originX && originY == o.originY;
        }
    };
    // Writes the looks of ctl and its kids into out from out[filled] on, over the looks a round before
    // left there: their captions' and fonts' storage is reused rather than made anew on every tick.
    void lookAt(const Control& ctl, int originX, int originY, const Rect& clip, std::vector<Look>& out,
                size_t& filled) const;

    bool full_ = true;
    int width_ = -1, height_ = -1, top_ = -1;
    const Form* form_ = nullptr;
    uint64_t formStamp_ = 0;
    std::vector<Look> looks_, next_;
    std::vector<Rect> damage_;
    std::vector<ShownPart> shown_;
};

}  // namespace platform
