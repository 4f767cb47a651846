#pragma once
// The message box drawn by us (so Japanese text shows in our fonts): icon, wrapped text, the buttons of the
// style, keyboard focus and access keys. Pure layout, drawing and input; the host puts it in a window.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/menu_bar.h"

namespace platform {

class MessageBoxView {
public:
    // maxTextWidth bounds a line of text before it wraps. caption, when given, gives each button's caption as
    // shown (the translation's); by default the Japanese system's.
    MessageBoxView(const std::u16string& text, int style, int maxTextWidth, FontChoice fonts,
                   const std::function<std::u16string(std::u16string_view)>& caption = {});

    int width() const { return width_; }
    int height() const { return height_; }
    const Surface& image();
    uint64_t version() const { return version_; }

    // Input in the box's client pixels. Each returns the answer once a button has been chosen, else 0.
    int mouseDown(int x, int y);
    int mouseMove(int x, int y);
    int mouseUp(int x, int y);
    int key(int vk);
    // What the close box answers: Cancel when the box has it (OK when OK is all), 0 when it cannot close.
    int closeAnswer() const;

    struct Button {
        MenuCaption caption;
        int answer;
        int x, y, w, h;
    };
    const std::vector<Button>& buttons() const { return buttons_; }

private:
    int buttonAt(int x, int y) const;
    void touch() { ++version_; }

    FontChoice fonts_;
    std::vector<std::u16string> lines_;
    std::vector<Button> buttons_;
    int icon_ = 0;
    int textX_ = 0, textY_ = 0;
    int width_ = 0, height_ = 0;
    int default_ = 0, focus_ = 0;
    int pressed_ = -1;        // button held down by the mouse
    bool pressedInside_ = false;
    Surface image_;
    uint64_t version_ = 1, drawn_ = 0;
};

// Breaks text into lines no wider than width: at blanks between words, anywhere between wide characters.
std::vector<std::u16string> wrapText(Font& font, const std::u16string& text, int width);

}  // namespace platform
