/*
 * Paints window parts straight into a Surface with filled rectangles, single pixels and font
 * glyphs. The edge functions share edgeRings(), and a push button is built in layers: face,
 * outline, edge, caption, focus dots. The icons and the cursor start as 32 x 32 squares of
 * kTransparentKey and paint over part of it; what stays in that colour is meant to be skipped when
 * the picture is copied, as the message box does.
 */
#include "platform/window/widgets.h"

#include <cmath>

#include "platform/window/menu_bar.h"

namespace platform {

namespace {

// The sides of a rectangle one pixel wide: its top and left, or its bottom and right.
void topLeftSides(Surface& s, int x, int y, int w, int h, Pixel color) {
    s.fillRect(x, y, w, 1, color);
    s.fillRect(x, y, 1, h, color);
}

void bottomRightSides(Surface& s, int x, int y, int w, int h, Pixel color) {
    s.fillRect(x, y + h - 1, w, 1, color);
    s.fillRect(x + w - 1, y, 1, h, color);
}

// An edge of two rings, the inner one a pixel inside: both top-left sides, then the outer bottom-right over
// them, so that the far corners take its colour. The caller adds the inner bottom-right where it has one.
void edgeRings(Surface& s, int x, int y, int w, int h, Pixel outerTopLeft, Pixel innerTopLeft,
               Pixel outerBottomRight) {
    topLeftSides(s, x, y, w, h, outerTopLeft);
    topLeftSides(s, x + 1, y + 1, w - 2, h - 2, innerTopLeft);
    bottomRightSides(s, x, y, w, h, outerBottomRight);
}

}  // namespace

void drawRaisedEdge(Surface& s, int x, int y, int w, int h) {
    edgeRings(s, x, y, w, h, SystemColor::ButtonFace, SystemColor::ButtonHighlight, SystemColor::DarkShadow);
    bottomRightSides(s, x + 1, y + 1, w - 2, h - 2, SystemColor::ButtonShadow);
}

// No inner bottom-right side is drawn here, so the pixels there keep what was underneath, which is
// the button face when drawPushButton() calls this.
void drawPressedEdge(Surface& s, int x, int y, int w, int h) {
    edgeRings(s, x, y, w, h, SystemColor::DarkShadow, SystemColor::ButtonShadow, SystemColor::ButtonHighlight);
}

void drawSunkenEdge(Surface& s, int x, int y, int w, int h) {
    edgeRings(s, x, y, w, h, SystemColor::ButtonShadow, SystemColor::DarkShadow, SystemColor::ButtonHighlight);
    bottomRightSides(s, x + 1, y + 1, w - 2, h - 2, SystemColor::ButtonFace);
}

void drawFocusRect(Surface& s, int x, int y, int w, int h) {
    // Dots fall on even offsets from the corner. With an even width the last one here misses the
    // right column, which the second loop draws itself.
    for (int i = 0; i < w; i += 2) {
        s.fillRect(x + i, y, 1, 1, SystemColor::ButtonText);
        s.fillRect(x + i, y + h - 1, 1, 1, SystemColor::ButtonText);
    }
    for (int i = 0; i < h; i += 2) {
        s.fillRect(x, y + i, 1, 1, SystemColor::ButtonText);
        s.fillRect(x + w - 1, y + i, 1, 1, SystemColor::ButtonText);
    }
}

void drawPushButton(Surface& s, int x, int y, int w, int h, const MenuCaption& caption, bool pressed,
                    bool isDefault, bool focused, const FontChoice& fonts) {
    s.fillRect(x, y, w, h, SystemColor::ButtonFace);
    // The edge and focus dots use this inner rectangle, which shrinks by a pixel a side for the
    // outline. The caption is centred on the full one, so it stays put when the outline comes or
    // goes.
    int ix = x, iy = y, iw = w, ih = h;
    if (isDefault) {
        s.fillRect(x, y, w, 1, SystemColor::ButtonText);
        s.fillRect(x, y + h - 1, w, 1, SystemColor::ButtonText);
        s.fillRect(x, y, 1, h, SystemColor::ButtonText);
        s.fillRect(x + w - 1, y, 1, h, SystemColor::ButtonText);
        ix += 1, iy += 1, iw -= 2, ih -= 2;
    }
    if (pressed) drawPressedEdge(s, ix, iy, iw, ih);
    else drawRaisedEdge(s, ix, iy, iw, ih);
    auto font = menuFont(fonts);
    int tw = font->textWidth(caption.text);
    // A pressed caption moves one pixel right and down with the edge: text 24 wide in a button of
    // 75 starts at 25, or 26 when pressed.
    int shift = pressed ? 1 : 0;
    int tx = x + (w - tw) / 2 + shift, ty = y + (h - font->lineHeight()) / 2 + shift;
    drawCaption(s, *font, tx, ty, caption, SystemColor::ButtonText);
    // Three pixels in clears the two-pixel edge and leaves one of face. A 75 x 23 default button
    // gets a 67 x 15 rectangle, 4 pixels from its outside.
    if (focused) drawFocusRect(s, ix + 3, iy + 3, iw - 6, ih - 6);
}

namespace {

// Fills a disc with an outline, anti-aliasing skipped: icons are 16-colour pictures.
void disc(Surface& s, double cx, double cy, double r, Pixel fill, Pixel outline) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // Measured from the pixel's centre. Pixels farther than r are left alone, so the
            // transparent key survives around the disc; with r 15 the fill ends at 13.8 and the
            // outline takes the rest.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r - 1.2) s.set(x, y, fill);
            else if (d <= r) s.set(x, y, outline);
        }
}

void glyphCentred(Surface& s, const FontChoice& fonts, char16_t c, double points, Pixel color, int dx = 0,
                  int dy = 0) {
    auto font = fonts.get(FontSpec{u"ＭＳ Ｐゴシック", points, true, false, 128});
    std::u16string text(1, c);
    int w = font->textWidth(text);
    font->draw(s, (s.width() - w) / 2 + dx, (s.height() - font->lineHeight()) / 2 + dy, text, color);
}

}  // namespace

Surface messageIcon(int kind, const FontChoice& fonts) {
    Surface s(32, 32, kTransparentKey);
    switch (kind) {
    case 16:  // stop
        disc(s, 16, 16, 15, rgb(255, 0, 0), rgb(128, 0, 0));
        glyphCentred(s, fonts, u'×', 20, rgb(255, 255, 255));
        break;
    case 48:  // exclamation: a yellow triangle
        for (int y = 2; y < 30; ++y) {
            // The triangle grows a pixel on each side every two rows: row 2 covers columns 15 and
            // 16, row 29 covers 2 to 29.
            int half = (y - 2) / 2 + 1;
            for (int x = 16 - half; x < 16 + half; ++x) s.set(x, y, (x == 16 - half || x == 15 + half || y == 29) ? rgb(0, 0, 0) : rgb(255, 255, 0));
        }
        glyphCentred(s, fonts, u'!', 16, rgb(0, 0, 0), 0, 3);
        break;
    case 64:  // information
        disc(s, 16, 16, 15, rgb(255, 255, 255), rgb(0, 0, 0));
        glyphCentred(s, fonts, u'i', 20, rgb(0, 0, 255));
        break;
    // Any other kind lands here too, so a message box with unlisted icon bits still shows a
    // picture.
    default:  // 32, question: a white balloon with a blue question mark
        disc(s, 16, 14, 13.5, rgb(255, 255, 255), rgb(0, 0, 0));
        // The tail narrows from five pixels in row 26 to one in row 30, with its left side fixed
        // at column 9.
        for (int y = 26; y < 31; ++y)  // the balloon's tail
            for (int x = 9; x < 9 + (31 - y); ++x) s.set(x, y, x == 9 || x == 8 + (31 - y) || y == 30 ? rgb(0, 0, 0) : rgb(255, 255, 255));
        // Must follow the tail loop, which leaves column 13 of this row black; whitening it opens
        // the tail into the balloon.
        for (int x = 10; x < 14; ++x) s.set(x, 26, rgb(255, 255, 255));
        glyphCentred(s, fonts, u'?', 18, rgb(0, 0, 255), 0, -2);
        break;
    }
    return s;
}

Surface defaultWindowIcon(const FontChoice& fonts) {
    Surface s(32, 32, kTransparentKey);
    disc(s, 16, 16, 15, rgb(0, 0, 128), rgb(0, 0, 0));
    glyphCentred(s, fonts, u'M', 18, rgb(255, 255, 0));
    return s;
}

Surface defaultChoiceCursor() {
    // A yellow pointed shape outlined in black, tip at the upper left.
    Surface s(32, 32, kTransparentKey);
    for (int y = 0; y < 20; ++y) {
        // Rows 0 to 13 widen from 1 to 14 pixels, then rows 14 to 19 shrink by two each, from 14
        // down to 4.
        int w = y < 14 ? y + 1 : 14 - 2 * (y - 14);
        for (int x = 0; x < w; ++x) {
            // The lower rows lose two pixels at a time, so their right edge is two pixels thick to
            // keep the outline unbroken.
            bool edge = x == 0 || x == w - 1 || y == 19 || (y >= 14 && x >= w - 2);
            s.set(x, y, edge ? rgb(0, 0, 0) : rgb(255, 255, 0));
        }
    }
    return s;
}

}  // namespace platform
