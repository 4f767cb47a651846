// Draws a form's client area the way the toolkit did: the window's own surface, then its children from the
// bottom of the stacking order to the top, each clipped to its container's client area.

#include "platform/window/compositor.h"

#include "platform/window/host.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/text/text_layout.h"

namespace platform {

namespace {

void fillClipped(Surface& out, const Rect& r, const Rect& clip, Pixel p) {
    Rect c = r.intersect(clip);
    if (!c.empty()) out.fillRect(c.x, c.y, c.w, c.h, p);
}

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
    fillClipped(out, {r.x, r.y + r.h - 1, r.w, 1}, clip, SystemColor::ButtonHighlight);
    fillClipped(out, {r.x + r.w - 1, r.y, 1, r.h}, clip, SystemColor::ButtonHighlight);
    fillClipped(out, {r.x + 1, r.y + r.h - 2, r.w - 2, 1}, clip, SystemColor::ButtonFace);
    fillClipped(out, {r.x + r.w - 2, r.y + 1, 1, r.h - 2}, clip, SystemColor::ButtonFace);
}

void drawRaisedBorder(Surface& out, const Rect& r, const Rect& clip) {
    fillClipped(out, {r.x, r.y, r.w, 1}, clip, SystemColor::ButtonHighlight);
    fillClipped(out, {r.x, r.y, 1, r.h}, clip, SystemColor::ButtonHighlight);
    fillClipped(out, {r.x, r.y + r.h - 1, r.w, 1}, clip, SystemColor::DarkShadow);
    fillClipped(out, {r.x + r.w - 1, r.y, 1, r.h}, clip, SystemColor::DarkShadow);
    fillClipped(out, {r.x + 1, r.y + r.h - 2, r.w - 2, 1}, clip, SystemColor::ButtonShadow);
    fillClipped(out, {r.x + r.w - 2, r.y + 1, 1, r.h - 2}, clip, SystemColor::ButtonShadow);
}

// The caption of ctl, in its host's fonts.
void drawText(const Control& ctl, Surface& out, const std::u16string& caption, const FontSpec& spec,
              Alignment align, int wrapWidth, const Rect& box, const Rect& clip, Pixel color, bool disabled) {
    if (caption.empty()) return;
    Rect c = box.intersect(clip);
    if (c.empty()) return;
    auto font = fontFor(ctl, spec);
    // Glyphs are drawn into a scratch copy of the visible part so that nothing spills outside the label.
    Surface scratch(c.w, c.h);
    for (int row = 0; row < c.h; ++row) std::copy_n(out.row(c.y + row) + c.x, c.w, scratch.row(row));
    int y = box.y - c.y;
    const auto measure = [&](std::u16string_view text) { return font->textWidth(text); };
    for (const auto& line : breakLines(caption, wrapWidth, measure, captionBreaking(ctl))) {
        int lw = font->textWidth(line);
        int x = box.x - c.x;
        if (align == Alignment::Center) x += (box.w - lw) / 2;
        if (align == Alignment::Right) x += box.w - lw;
        if (disabled) {
            // A disabled label's caption is drawn engraved, as the toolkit did.
            font->draw(scratch, x + 1, y + 1, line, SystemColor::ButtonHighlight);
            font->draw(scratch, x, y, line, SystemColor::ButtonShadow);
        } else {
            font->draw(scratch, x, y, line, color);
        }
        y += font->lineHeight();
        if (y >= c.h + (box.y - c.y) + box.h) break;
    }
    for (int row = 0; row < c.h; ++row) std::copy_n(scratch.row(row), c.w, out.row(c.y + row) + c.x);
}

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
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) drawControl(**it, out, inner.x, inner.y, innerClip);
    } else if (auto* label = dynamic_cast<const Label*>(&ctl)) {
        if (!label->transparent) fillClipped(out, r, clip, label->backColor);
        drawText(ctl, out, label->caption(), label->font(), label->alignment(), captionWrapWidth(*label), r, clip,
                 label->foreColor(), !label->enabled());
    } else if (auto* image = dynamic_cast<const ImageBox*>(&ctl)) {
        Rect inner = r;
        if (image->border) {
            drawSunkenBorder(out, r, clip);
            inner = Rect{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
        }
        if (image->picture() && !inner.empty()) {
            Surface scaled(inner.w, inner.h);
            if (image->stretch) scaled.drawStretched(*image->picture());
            else scaled.draw(*image->picture(), 0, 0);
            drawClipped(out, scaled, inner.x, inner.y, inner.intersect(clip));
        }
    } else if (auto* button = dynamic_cast<const CommandButton*>(&ctl)) {
        fillClipped(out, r, clip, SystemColor::ButtonFace);
        drawRaisedBorder(out, r, clip);
        auto font = fontFor(ctl, button->font);
        int ty = r.y + (r.h - font->lineHeight()) / 2;
        drawText(ctl, out, button->caption(), button->font, Alignment::Center, kNoWrap, Rect{r.x, ty, r.w, r.h},
                 r.intersect(clip), SystemColor::ButtonText, false);
    }
}

// How many of the form's children, topmost first, are drawn in clip (in out's pixels, client rows from top):
// a picture box over all of it (the scene view during a fade, or over the whole client area in the opening
// and the staff roll) hides the window's own surface and everything beneath it there. Sets covered then.
size_t childrenSeenIn(const Form& form, int top, const Rect& clip, bool& covered) {
    const auto& kids = form.children();
    covered = false;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Control& c = *kids[i];
        if (c.visible() && dynamic_cast<const PictureBox*>(&c) &&
            Rect{c.left(), top + c.top(), c.width(), c.height()}.intersect(clip) == clip) {
            covered = true;
            return i + 1;
        }
    }
    return kids.size();
}

// Whether clip (client pixels, in out's) shows nothing but one picture box's front image: the topmost
// box over all of it, holding pixels, with no child of its and no control above it there.
bool shownWhole(const Form& form, int top, const Rect& clip, ShownPart& shown) {
    bool covered = false;
    const size_t count = childrenSeenIn(form, top, clip, covered);
    if (!covered) return false;
    const auto& kids = form.children();
    const auto* pb = dynamic_cast<const PictureBox*>(kids[count - 1]);
    const Surface& image = pb->frontImage();
    if (image.uniformColor()) return false;
    const int off = pb->clientOffset();
    const Rect inner{pb->left() + off, top + pb->top() + off, pb->clientWidth(), pb->clientHeight()};
    if (inner.intersect(Rect{inner.x, inner.y, image.width(), image.height()}).intersect(clip) != clip) return false;
    auto over = [&](const Control& c, int x, int y) {
        return c.visible() && !Rect{x + c.left(), y + c.top(), c.width(), c.height()}.intersect(clip).empty();
    };
    for (const Control* kid : pb->children())
        if (over(*kid, inner.x, inner.y)) return false;
    for (size_t i = 0; i + 1 < count; ++i)
        if (over(*kids[i], 0, top)) return false;
    shown = ShownPart{clip, &image, clip.x - inner.x, clip.y - inner.y};
    return true;
}

// Draws the part area of the client area (in out's pixels, within rows top … top + h - 1).
void composeArea(const Form& form, Surface& out, int top, const Rect& area) {
    const int w = form.clientWidth(), h = form.clientHeight();
    Rect clip = Rect{0, top, w, h}.intersect(area);
    if (clip.empty()) return;
    bool covered = false;
    const size_t count = childrenSeenIn(form, top, clip, covered);
    if (!covered) drawClipped(out, form.surface(), 0, top, clip);
    const auto& kids = form.children();
    for (size_t i = count; i-- > 0;) drawControl(*kids[i], out, 0, top, clip);
    out.touch(clip);
}

// Draws overlapping rectangles, and those whose union is not much larger than they are, as one; past
// Compositor::kMaxRects rectangles, all of them as one.
void mergeRects(std::vector<Rect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                const Rect u = rects[i].unite(rects[j]);
                if (!rects[i].intersect(rects[j]).empty() || u.area() <= (rects[i].area() + rects[j].area()) * 5 / 4) {
                    rects[i] = u;
                    rects.erase(rects.begin() + ptrdiff_t(j));
                    merged = true;
                }
            }
    }
    if (rects.size() > Compositor::kMaxRects) {
        Rect all;
        for (const Rect& r : rects) all = all.unite(r);
        rects.assign(1, all);
    }
}

Compositor::ControlKind kindOf(const Control& ctl) {
    using Kind = Compositor::ControlKind;
    if (dynamic_cast<const PictureBox*>(&ctl)) return Kind::PictureBox;
    if (dynamic_cast<const Label*>(&ctl)) return Kind::Label;
    if (dynamic_cast<const ImageBox*>(&ctl)) return Kind::ImageBox;
    if (dynamic_cast<const CommandButton*>(&ctl)) return Kind::Button;
    if (dynamic_cast<const Container*>(&ctl)) return Kind::Container;
    return Kind::Other;
}

enum LookFlags {
    kEnabled = 1,
    kTransparent = 2,
    kWordWrap = 4,
    kBorder = 8,
    kStretch = 16,
    kAlignShift = 5,
};

}  // namespace

void composeClient(const Form& form, Surface& out, int top) {
    const int w = form.clientWidth(), h = form.clientHeight();
    if (out.width() != w || out.height() < top + h) out.resize(w, top + h);
    composeArea(form, out, top, Rect{0, top, w, h});
}

void composeClientPart(const Form& form, Surface& out, int top, const Rect& part) { composeArea(form, out, top, part); }

void Compositor::lookAt(const Control& ctl, int originX, int originY, const Rect& clip, std::vector<Look>& out,
                        size_t& filled) const {
    if (filled == out.size()) out.emplace_back();
    Look& look = out[filled++];
    look.renew();
    look.control = &ctl;
    const Rect r{originX + ctl.left(), originY + ctl.top(), ctl.width(), ctl.height()};
    const bool shown = ctl.visible() && !clip.empty();
    if (shown) look.area = r.intersect(clip);
    look.flags = ctl.enabled() ? kEnabled : 0;
    Rect innerClip;
    // The kind follows from the type alone, and the look this slot held a round before was very likely
    // of a control of the same type: then the casts need not be asked again.
    const std::type_info& type = typeid(ctl);
    if (!look.type || *look.type != type) {
        look.type = &type;
        look.kind = kindOf(ctl);
    }
    const ControlKind kind = look.kind;
    if (kind == ControlKind::PictureBox) {
        const auto* pb = static_cast<const PictureBox*>(&ctl);
        const int off = pb->clientOffset();
        const Rect inner{r.x + off, r.y + off, pb->clientWidth(), pb->clientHeight()};
        if (shown) {
            innerClip = inner.intersect(clip);
            look.content = innerClip;
            look.stamp = pb->frontImage().version();
            look.originX = inner.x;
            look.originY = inner.y;
        }
        look.flags |= off ? kBorder : 0;
        // The kids stand in the client area, whose origin moves with the box (look is not used past here:
        // their looks may move the vector).
        for (auto it = pb->children().rbegin(); it != pb->children().rend(); ++it)
            lookAt(**it, inner.x, inner.y, innerClip, out, filled);
        return;
    }
    if (kind == ControlKind::Label) {
        const auto* label = static_cast<const Label*>(&ctl);
        look.caption = label->caption();
        look.font = label->font();
        look.fore = label->foreColor();
        look.back = label->backColor;
        look.flags |= (label->transparent ? kTransparent : 0) | (label->wordWrap ? kWordWrap : 0) |
                      (int(label->alignment()) << kAlignShift);
    } else if (kind == ControlKind::ImageBox) {
        const auto* image = static_cast<const ImageBox*>(&ctl);
        look.stamp = image->picture() ? image->picture()->version() : 0;
        look.content = image->picture() ? Rect{0, 0, image->picture()->width(), image->picture()->height()} : Rect{};
        look.flags |= (image->border ? kBorder : 0) | (image->stretch ? kStretch : 0);
    } else if (kind == ControlKind::Button) {
        const auto* button = static_cast<const CommandButton*>(&ctl);
        look.caption = button->caption();
        look.font = button->font;
    }
    if (kind == ControlKind::Container) {
        const auto& box = static_cast<const Container&>(ctl);
        for (auto it = box.children().rbegin(); it != box.children().rend(); ++it)
            lookAt(**it, r.x + box.clientOffset(), r.y + box.clientOffset(), Rect{}, out, filled);
    }
}

const std::vector<Rect>& Compositor::compose(const Form& form, Surface& out, int top, bool leaveShown) {
    damage_.clear();
    shown_.clear();
    const int w = form.clientWidth(), h = form.clientHeight();
    const Rect client{0, top, w, h};
    if (out.width() != w || out.height() < top + h) {
        out.resize(w, top + h);
        full_ = true;
    }
    if (&form != form_ || w != width_ || h != height_ || top != top_) full_ = true;

    size_t filled = 0;
    const auto& kids = form.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) lookAt(**it, 0, top, client, next_, filled);
    next_.resize(filled);
    // A repaint of the window's own surface waits while a picture box hides all of it: uncovering it later
    // changes that box's look, which draws again where the box was, and the repaint comes with it.
    bool hidden = false;
    if (form.paintPending()) (void)childrenSeenIn(form, top, client, hidden);
    const Surface* own = hidden ? nullptr : &form.surface();

    bool full = full_ || next_.size() != looks_.size();
    auto add = [&](const Rect& r) {
        Rect c = r.intersect(client);
        if (!c.empty()) damage_.push_back(c);
    };
    if (!full) {
        if (own && own->version() != formStamp_) add(own->damageSince(formStamp_).moved(0, top));
        for (size_t i = 0; i < next_.size() && !full; ++i) {
            const Look& was = looks_[i];
            const Look& now = next_[i];
            if (was.control != now.control) {
                full = true;
            } else if (!now.sameLook(was)) {
                // Moved, shown, hidden, or drawn otherwise: where it was and where it is.
                add(was.area);
                add(now.area);
            } else if (now.stamp != was.stamp && !now.area.empty()) {
                if (now.kind == ControlKind::PictureBox) {
                    // Only where the shown picture changed since it was drawn.
                    const auto* pb = static_cast<const PictureBox*>(now.control);
                    const Rect changed = pb->frontImage().damageSince(was.stamp);
                    add(changed.moved(now.originX, now.originY).intersect(now.content));
                } else {
                    add(now.area);
                }
            }
        }
    }
    if (full) {
        damage_.assign(1, client);
    } else {
        mergeRects(damage_);
    }
    ShownPart part;
    for (size_t i = 0; i < damage_.size();) {
        const Rect& r = damage_[i];
        if (leaveShown && shownWhole(form, top, r, part)) {
            shown_.push_back(part);
            damage_.erase(damage_.begin() + ptrdiff_t(i));
            continue;
        }
        composeArea(form, out, top, r);
        ++i;
    }

    full_ = false;
    form_ = &form;
    width_ = w;
    height_ = h;
    top_ = top;
    if (own) formStamp_ = own->version();
    std::swap(looks_, next_);
    return damage_;
}

}  // namespace platform
