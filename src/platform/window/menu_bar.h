#pragma once
// The menu bar of a form, drawn by us: titles of the visible menus, a drop-down with items, separators and
// check marks, access keys underlined. Pure logic and drawing on a Surface, so it needs no window.

#include <memory>
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/key_codes.h"

namespace platform {

// A caption as shown: "&" removed ("&&" stays one "&"); the access key is the character after "&".
struct MenuCaption {
    std::u16string text;
    int accessIndex = -1;   // position in text, -1 when the caption has none
    char16_t accessKey = 0; // upper case; 0 when none
};
MenuCaption parseCaption(const std::u16string& caption);

// The font of menus and message boxes.
std::shared_ptr<Font> menuFont(const FontChoice& fonts);

// Draws the caption with its top-left at (x, y), its access key underlined.
void drawCaption(Surface& dst, Font& font, int x, int y, const MenuCaption& caption, Pixel color);

class MenuBar {
public:
    static constexpr int kHeight = Form::kMenuBar;

    MenuBar(const std::vector<Menu*>& menus, const FontChoice& fonts);

    bool isOpen() const { return open_ >= 0; }
    void close();
    // Counts changes of the look, so the window knows when to draw again.
    uint64_t version() const { return version_; }

    // The bar occupies rows 0 … kHeight-1 of the frame; the drop-down lies below it over the client area.
    void draw(Surface& frame) const;

    // Mouse in frame pixels. True when the menu takes the event (the game must not see it).
    bool mouseDown(int x, int y);
    bool mouseMove(int x, int y);
    // A chosen item comes back in chosen.
    bool mouseUp(int x, int y, MenuItem*& chosen);
    // A key press (virtual key code, letters upper case); alt when the Alt key is held.
    bool key(int vk, bool alt, MenuItem*& chosen);

private:
    struct Title {
        Menu* menu;
        MenuCaption caption;
        int x, width;
    };
    struct Entry {
        MenuItem* item;
        MenuCaption caption;
        int y, height;
    };
    std::vector<Title> titles() const;
    std::vector<Entry> entries(const Title& t) const;
    int dropDownWidth(const std::vector<Entry>& e) const;
    void dropDownRect(int& x, int& y, int& w, int& h) const;
    int titleAt(int x, int y) const;
    int entryAt(int x, int y) const;
    bool selectable(const Entry& e) const;
    void openMenu(int index, bool selectFirst);
    void moveHot(int step);
    void setHot(int hot);

    const std::vector<Menu*>& menus_;
    std::shared_ptr<Font> font_;
    int open_ = -1;  // index among the visible titles
    int hot_ = -1;   // index among the open menu's entries
    uint64_t version_ = 1;
};

}  // namespace platform
