/*
 * Lays out a message box, draws it and turns input into an answer. The constructor reads the style
 * bits, wraps the text and fixes the size and the place of each button. The mouse and key handlers
 * then change the focus and pressed state and call touch(), which raises version_; image() draws
 * again when that differs from drawn_. A handler returns the chosen button's answer, or 0 while
 * nothing is chosen.
 */
#include "platform/window/message_box.h"

#include <algorithm>

#include "platform/window/host.h"
#include "platform/window/widgets.h"
#include "platform/text/text_layout.h"

namespace platform {

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kButtonsAbove = 16;  // from the text (or icon) down to the buttons

struct ButtonDef {
    const char16_t* caption;
    int answer;
};

// The button sets of the style's low four bits, with the captions of a Japanese system.
std::vector<ButtonDef> buttonSet(int style) {
    switch (style & 0x0F) {
    case 1: return {{u"OK", 1}, {u"キャンセル", 2}};
    case 2: return {{u"中止(&A)", 3}, {u"再試行(&R)", 4}, {u"無視(&I)", 5}};
    case 3: return {{u"はい(&Y)", 6}, {u"いいえ(&N)", 7}, {u"キャンセル", 2}};
    case 4: return {{u"はい(&Y)", 6}, {u"いいえ(&N)", 7}};
    case 5: return {{u"再試行(&R)", 4}, {u"キャンセル", 2}};
    case 6: return {{u"キャンセル", IDCANCEL}, {u"再試行(&T)", IDTRYAGAIN}, {u"続行(&C)", IDCONTINUE}};
    // Style 0 and unlisted values get a lone OK, so the list is never empty; key() relies on that
    // when it indexes and takes a remainder by the count.
    default: return {{u"OK", IDOK}};
    }
}

}  // namespace

std::vector<std::u16string> wrapText(Font& font, const std::u16string& text, int width) {
    return breakLines(text, width, [&](std::u16string_view line) { return font.textWidth(line); }, kMessageBreaking);
}

MessageBoxView::MessageBoxView(const std::u16string& text, int style, int maxTextWidth, FontChoice fonts,
                               const std::function<std::u16string(std::u16string_view)>& caption)
    : fonts_(std::move(fonts)) {
    auto font = menuFont(fonts_);
    icon_ = style & 0xF0;
    lines_ = wrapText(*font, text, std::max(maxTextWidth, 100));
    int textW = 0;
    for (const auto& l : lines_) textW = std::max(textW, font->textWidth(l));
    int textH = int(lines_.size()) * font->lineHeight();

    textX_ = icon_ ? kMargin + kIconSize + kIconGap : kMargin + 4;
    textY_ = kMargin + (icon_ ? std::max(0, (kIconSize - textH) / 2) : 4);
    int contentBottom = std::max(textY_ + textH, icon_ ? kMargin + kIconSize : 0);

    for (const ButtonDef& def : buttonSet(style)) {
        MenuCaption c = parseCaption(caption ? caption(def.caption) : std::u16string(def.caption));
        int w = std::max(kButtonWidth, font->textWidth(c.text) + 16);
        buttons_.push_back({c, def.answer, 0, 0, w, kButtonHeight});
    }
    // Starting one gap below zero cancels the extra gap the loop adds: two buttons of 75 give -6 +
    // 81 + 81 = 156.
    int rowW = -kButtonGap;
    for (const Button& b : buttons_) rowW += b.w + kButtonGap;

    width_ = std::max(textX_ + textW + kMargin + 4, rowW + 2 * kMargin);
    int by = contentBottom + kButtonsAbove;
    int bx = (width_ - rowW) / 2;
    for (Button& b : buttons_) {
        b.x = bx;
        b.y = by;
        bx += b.w + kButtonGap;
    }
    height_ = by + kButtonHeight + kMargin;

    // Bits 8 to 11 pick the first focus, counted from 0: style 0x124 gives Yes and No with the
    // focus on No. An index past the last button falls back to the first.
    int def = (style >> 8) & 0x0F;
    default_ = focus_ = def < int(buttons_.size()) ? def : 0;
}

const Surface& MessageBoxView::image() {
    if (drawn_ == version_) return image_;
    // drawn_ starts at 0 and version_ at 1, so the first call draws.
    drawn_ = version_;
    if (image_.width() != width_ || image_.height() != height_) image_.resize(width_, height_);
    image_.fill(SystemColor::ButtonFace);
    if (icon_) {
        Surface icon = messageIcon(icon_, fonts_);
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.at(x, y) != kTransparentKey) image_.set(kMargin + x, kMargin + y, icon.at(x, y));
    }
    auto font = menuFont(fonts_);
    int y = textY_;
    for (const auto& l : lines_) {
        font->draw(image_, textX_, y, l, SystemColor::WindowText);
        y += font->lineHeight();
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Button& b = buttons_[i];
        bool down = int(i) == pressed_ && pressedInside_;
        // The focused button also gets the default outline, so the outline travels with the focus.
        drawPushButton(image_, b.x, b.y, b.w, b.h, b.caption, down, int(i) == focus_, int(i) == focus_, fonts_);
    }
    image_.touch();
    return image_;
}

int MessageBoxView::buttonAt(int x, int y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Button& b = buttons_[i];
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return int(i);
    }
    return -1;
}

// Pressing only arms the button and focuses it; the answer comes from mouseUp(), so the user can
// still slide off to cancel.
int MessageBoxView::mouseDown(int x, int y) {
    int b = buttonAt(x, y);
    if (b < 0) return 0;
    pressed_ = b;
    pressedInside_ = true;
    focus_ = b;
    touch();
    return 0;
}

int MessageBoxView::mouseMove(int x, int y) {
    if (pressed_ < 0) return 0;
    bool inside = buttonAt(x, y) == pressed_;
    if (inside != pressedInside_) {
        pressedInside_ = inside;
        touch();
    }
    return 0;
}

int MessageBoxView::mouseUp(int x, int y) {
    if (pressed_ < 0) return 0;
    // Kept before pressed_ is cleared, because the release must land on the same button that was
    // pressed.
    int b = pressed_;
    pressed_ = -1;
    pressedInside_ = false;
    touch();
    return buttonAt(x, y) == b ? buttons_[size_t(b)].answer : 0;
}

int MessageBoxView::key(int vk) {
    const int n = int(buttons_.size());
    switch (vk) {
    case KeyReturn:
    case KeySpace:
        return buttons_[size_t(focus_)].answer;
    case KeyEscape:
        return closeAnswer();
    case KeyTab:
    case KeyRight:
    case KeyDown:
        focus_ = (focus_ + 1) % n;
        touch();
        return 0;
    case KeyLeft:
    case KeyUp:
        // Adding n - 1 steps back without going negative: with three buttons, 0 becomes (0 + 3 -
        // 1) % 3 = 2.
        focus_ = (focus_ + n - 1) % n;
        touch();
        return 0;
    default:
        break;
    }
    for (const Button& b : buttons_)
        if (b.caption.accessKey && b.caption.accessKey == char16_t(vk)) return b.answer;
    return 0;
}

// Yes/No and Abort/Retry/Ignore have no Cancel and more than one button, so they give 0 and Escape
// leaves the box open.
int MessageBoxView::closeAnswer() const {
    for (const Button& b : buttons_)
        if (b.answer == IDCANCEL) return IDCANCEL;
    if (buttons_.size() == 1) return buttons_[0].answer;
    return 0;
}

}  // namespace platform
