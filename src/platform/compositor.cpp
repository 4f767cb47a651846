// Draws a form's client area the way the toolkit did: the window's own surface, then its children from the
// bottom of the stacking order to the top, each clipped to its container's client area.

#include "platform/compositor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_layout.h"

namespace platform {

namespace {

// Covers x up to but not including x + w, and y likewise. intersect() never gives a negative size:
// x 0, w 10 against x 20, w 5 yields x 20, w 0, so a miss comes out empty.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    Rect intersect(const Rect& o) const {
        int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
        return Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    }
    bool empty() const { return w <= 0 || h <= 0; }
};

void fillClipped(Surface& out, const Rect& r, const Rect& clip, Pixel p) {
    Rect c = r.intersect(clip);
    if (!c.empty()) out.fillRect(c.x, c.y, c.w, c.h, p);
}

// Copies the part of src, placed at x, y, that lies inside clip, without blending. The rows of out
// are written unchecked, so clip must lie inside out. With x = -5 and a clip starting at 0,
// copying begins at source column 5. A surface of one colour becomes a plain fill.
void drawClipped(Surface& out, const Surface& src, int x, int y, const Rect& clip) {
    Rect c = Rect{x, y, src.width(), src.height()}.intersect(clip);
    if (auto colour = src.uniformColor()) return out.fillRect(c.x, c.y, c.w, c.h, *colour);
    for (int row = c.y; row < c.y + c.h; ++row)
        std::copy_n(src.row(row - y) + (c.x - x), c.w, out.row(row) + c.x);
}

// The 2-pixel sunken border of a 3D picture box or image.
void drawSunkenBorder(Surface& out, const Rect& r, const Rect& clip) {
    fillClipped(out, {r.x, r.y, r.w, 1}, clip, SystemColor::ButtonShadow);
    fillClipped(out, {r.x, r.y, 1, r.h}, clip, SystemColor::ButtonShadow);
    fillClipped(out, {r.x + 1, r.y + 1, r.w - 2, 1}, clip, SystemColor::DarkShadow);
    fillClipped(out, {r.x + 1, r.y + 1, 1, r.h - 2}, clip, SystemColor::DarkShadow);
    // Drawn after the shadow lines, so the highlight owns the top right and bottom left corners.
    // On a very small control the inner lines get sizes of zero or less, and fillClipped() drops
    // them.
    fillClipped(out, {r.x, r.y + r.h - 1, r.w, 1}, clip, SystemColor::ButtonHighlight);
    fillClipped(out, {r.x + r.w - 1, r.y, 1, r.h}, clip, SystemColor::ButtonHighlight);
    fillClipped(out, {r.x + 1, r.y + r.h - 2, r.w - 2, 1}, clip, SystemColor::ButtonFace);
    fillClipped(out, {r.x + r.w - 2, r.y + 1, 1, r.h - 2}, clip, SystemColor::ButtonFace);
}

// One light line at the top and left, two dark ones at the bottom and right. The inside is left as
// it is, so the face must be filled first.
void drawRaisedBorder(Surface& out, const Rect& r, const Rect& clip) {
    fillClipped(out, {r.x, r.y, r.w, 1}, clip, SystemColor::ButtonHighlight);
    fillClipped(out, {r.x, r.y, 1, r.h}, clip, SystemColor::ButtonHighlight);
    fillClipped(out, {r.x, r.y + r.h - 1, r.w, 1}, clip, SystemColor::DarkShadow);
    fillClipped(out, {r.x + r.w - 1, r.y, 1, r.h}, clip, SystemColor::DarkShadow);
    fillClipped(out, {r.x + 1, r.y + r.h - 2, r.w - 2, 1}, clip, SystemColor::ButtonShadow);
    fillClipped(out, {r.x + r.w - 2, r.y + 1, 1, r.h - 2}, clip, SystemColor::ButtonShadow);
}

// Lines are placed against box, not against its visible part, so a caption keeps its position when
// the clip cuts into its label.
void drawText(Surface& out, const std::u16string& caption, const FontSpec& spec, Alignment align, bool wrap,
              const Rect& box, const Rect& clip, Pixel color, bool disabled) {
    if (caption.empty()) return;
    Rect c = box.intersect(clip);
    if (c.empty()) return;
    auto font = Font::get(spec);
    // Glyphs are drawn into a scratch copy of the visible part so that nothing spills outside the label.
    Surface scratch(c.w, c.h);
    // The scratch starts with what out already shows, because it is copied back whole and the
    // background must survive between the glyphs.
    for (int row = 0; row < c.h; ++row) std::copy_n(out.row(c.y + row) + c.x, c.w, scratch.row(row));
    // Box coordinates become scratch coordinates: a box at 10 whose visible part starts at 14
    // gives y = -4, and the first line loses its top.
    int y = box.y - c.y;
    const auto measure = [&](std::u16string_view text) { return font->textWidth(text); };
    for (const auto& line : breakLines(caption, wrap ? box.w : kNoWrap, measure, kCaptionBreaking)) {
        int lw = font->textWidth(line);
        int x = box.x - c.x;
        if (align == Alignment::Center) x += (box.w - lw) / 2;
        if (align == Alignment::Right) x += box.w - lw;
        if (disabled) {
            // A disabled label's caption is drawn engraved, as the toolkit did.
            font->draw(scratch, x + 1, y + 1, line, SystemColor::ButtonHighlight);
            // The shadow goes over the highlight, which then shows only where it sticks out below
            // and to the right.
            font->draw(scratch, x, y, line, SystemColor::ButtonShadow);
        } else {
            font->draw(scratch, x, y, line, color);
        }
        y += font->lineHeight();
        if (y >= c.h + (box.y - c.y) + box.h) break;
    }
    for (int row = 0; row < c.h; ++row) std::copy_n(scratch.row(row), c.w, out.row(c.y + row) + c.x);
}

// originX and originY are where the container's client area starts in out; the control's position
// is relative to it. The clip can only shrink on the way down, so a child cannot draw outside a
// container above it.
void drawControl(const Control& ctl, Surface& out, int originX, int originY, const Rect& clip) {
    if (!ctl.visible()) return;
    Rect r{originX + ctl.left(), originY + ctl.top(), ctl.width(), ctl.height()};
    Rect visibleArea = r.intersect(clip);
    if (visibleArea.empty()) return;

    if (auto* pb = dynamic_cast<const PictureBox*>(&ctl)) {
        int off = pb->clientOffset();
        if (off) drawSunkenBorder(out, r, clip);
        Rect inner{r.x + off, r.y + off, pb->clientWidth(), pb->clientHeight()};
        Rect innerClip = inner.intersect(clip);
        drawClipped(out, pb->frontImage(), inner.x, inner.y, innerClip);
        const auto& kids = pb->children();
        // Index 0 is the topmost child, so it has to be drawn last.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) drawControl(**it, out, inner.x, inner.y, innerClip);
    } else if (auto* label = dynamic_cast<const Label*>(&ctl)) {
        if (!label->transparent) fillClipped(out, r, clip, label->backColor);
        drawText(out, label->caption(), label->font(), label->alignment(), label->wordWrap, r, clip,
                 label->foreColor(), !label->enabled());
    } else if (auto* image = dynamic_cast<const ImageBox*>(&ctl)) {
        Rect inner = r;
        if (image->border) {
            drawSunkenBorder(out, r, clip);
            inner = Rect{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
        }
        if (image->picture() && !inner.empty()) {
            // The scratch has the full inner size even when the clip hides part of it, so
            // stretching does not depend on what is visible.
            Surface scaled(inner.w, inner.h);
            if (image->stretch) scaled.drawStretched(*image->picture());
            else scaled.draw(*image->picture(), 0, 0);
            drawClipped(out, scaled, inner.x, inner.y, inner.intersect(clip));
        }
    } else if (auto* button = dynamic_cast<const CommandButton*>(&ctl)) {
        fillClipped(out, r, clip, SystemColor::ButtonFace);
        drawRaisedBorder(out, r, clip);
        auto font = Font::get(button->font);
        // A button 25 high with a line height of 13 puts the text 6 down. The text box keeps the
        // button's full height from there and reaches below it; the clip cuts that off.
        int ty = r.y + (r.h - font->lineHeight()) / 2;
        drawText(out, button->caption(), button->font, Alignment::Center, false, Rect{r.x, ty, r.w, r.h},
                 r.intersect(clip), SystemColor::ButtonText, false);
    }
}

}  // namespace

void composeClient(const Form& form, Surface& out, int top) {
    const int w = form.clientWidth(), h = form.clientHeight();
    if (out.width() != w || out.height() < top + h) out.resize(w, top + h);
    Rect clip{0, top, w, h};
    const auto& kids = form.children();
    // A picture box over the whole client area (the scene view in the opening and the staff roll) hides
    // the window's own surface and everything beneath it, so drawing starts with it.
    size_t count = kids.size();
    // Index 0 is on top, so the search stops at the uppermost covering box. If that is child 2,
    // count becomes 3 and children 2, 1 and 0 are drawn, in that order.
    bool covered = false;
    for (size_t i = 0; i < kids.size() && !covered; ++i) {
        const Control& c = *kids[i];
        covered = c.visible() && dynamic_cast<const PictureBox*>(&c) && c.left() <= 0 && c.top() <= 0 &&
                  c.left() + c.width() >= w && c.top() + c.height() >= h;
        if (covered) count = i + 1;
    }
    if (!covered) drawClipped(out, form.surface(), 0, top, clip);
    for (size_t i = count; i-- > 0;) drawControl(*kids[i], out, 0, top, clip);
    out.touch();
}

}  // namespace platform
