/*
 * Lays out a menu bar and its drop-down, paints them and turns mouse and key input into a chosen
 * item, which is handed back to the caller rather than run here. Drawing and hit testing both take
 * their geometry from titles() and entries(), which are rebuilt from the menus at each call, so
 * what is painted is also what the pointer hits. Between events the state is the open title, the
 * highlighted entry and a version that rises when either changes. Both indexes count visible
 * elements only, and the highlighted entry means something only while a menu is open.
 */
#include "platform/window/menu_bar.h"

#include <algorithm>

#include "platform/window/widgets.h"

namespace platform {

namespace {

constexpr int kTitlePad = 6;      // blank on either side of a title
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kCheckMargin = 18;  // room for the check mark left of an item's text
constexpr int kRightMargin = 18;
constexpr int kEdge = 3;          // the drop-down's edge and the blank inside it

// Full-width letters fold to plain ASCII capitals, so a caption written with them can still be
// compared with a virtual key code.
char16_t upper(char16_t c) {
    if (c >= u'a' && c <= u'z') return char16_t(c - u'a' + u'A');
    if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 0xFF41 + u'A');  // full-width a-z
    if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c - 0xFF21 + u'A');  // full-width A-Z
    return c;
}

// The key that picks a caption: its access key, else its first character (as the toolkit did).
char16_t pickKey(const MenuCaption& c) {
    if (c.accessKey) return c.accessKey;
    // An empty caption gives 0, which matches no key because key() compares only codes from Key0
    // to KeyZ.
    return c.text.empty() ? 0 : upper(c.text[0]);
}

void drawCheckMark(Surface& s, int x, int y, Pixel color) {
    static const char* const kMark[] = {
        "      #", "     ##", "#   ###", "## ### ", "#####  ", " ###   ", "  #    ",
    };
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (kMark[row][col] == '#') s.fillRect(x + col, y + row, 1, 1, color);
}

}  // namespace

// Only the first marker sets the access key; later ones are just removed. "File(&F)" gives the
// text "File(F)" with index 5 and key F, "A&&B" gives "A&B" without a key, and a lone "&" at the
// very end stays as text.
MenuCaption parseCaption(const std::u16string& caption) {
    MenuCaption out;
    for (size_t i = 0; i < caption.size(); ++i) {
        char16_t c = caption[i];
        if (c == u'&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != u'&' && out.accessIndex < 0) {
                out.accessIndex = int(out.text.size());
                out.accessKey = upper(caption[i]);
            }
            out.text += caption[i];
            continue;
        }
        out.text += c;
    }
    return out;
}

std::shared_ptr<Font> menuFont(const FontChoice& fonts) { return fonts.get(FontSpec{u"ＭＳ Ｐゴシック", 9, false, false, 128}); }

void drawCaption(Surface& dst, Font& font, int x, int y, const MenuCaption& caption, Pixel color) {
    font.draw(dst, x, y, caption.text, color);
    if (caption.accessIndex >= 0) {
        std::u16string_view text(caption.text);
        // The underline starts where the text before the access key ends, so that part is measured
        // in the same font.
        int ux = x + font.textWidth(text.substr(0, size_t(caption.accessIndex)));
        int uw = font.textWidth(text.substr(size_t(caption.accessIndex), 1));
        dst.fillRect(ux, y + font.ascent() + 1, uw, 1, color);
    }
}

// menus_ is a reference, so the caller's vector must outlive the bar; the font is fetched once,
// here.
MenuBar::MenuBar(const std::vector<Menu*>& menus, const FontChoice& fonts) : menus_(menus), font_(menuFont(fonts)) {}

// Titles are packed from the left without gaps: a text 30 pixels wide takes 30 + 2 * 6 = 42, and
// the next title starts at 42.
std::vector<MenuBar::Title> MenuBar::titles() const {
    std::vector<Title> out;
    int x = 0;
    for (Menu* m : menus_) {
        if (!m->visible) continue;
        MenuCaption c = parseCaption(m->caption);
        int w = font_->textWidth(c.text) + 2 * kTitlePad;
        out.push_back({m, c, x, w});
        x += w;
    }
    return out;
}

// Here y counts from the top of the drop-down, not of the frame. Item, separator, item lie at 3,
// 21 and 29 and end at 47.
std::vector<MenuBar::Entry> MenuBar::entries(const Title& t) const {
    std::vector<Entry> out;
    int y = kEdge;
    for (MenuItem* item : t.menu->items) {
        if (!item->visible) continue;
        int h = item->isSeparator() ? kSeparatorHeight : kItemHeight;
        out.push_back({item, parseCaption(item->caption), y, h});
        y += h;
    }
    return out;
}

int MenuBar::dropDownWidth(const std::vector<Entry>& e) const {
    int w = 0;
    for (const Entry& entry : e)
        if (!entry.item->isSeparator()) w = std::max(w, font_->textWidth(entry.caption.text));
    // A widest text of 100 gives 100 + 18 + 18 + 6 = 142; texts up to 18 wide get the minimum of
    // 60.
    return std::max(w + kCheckMargin + kRightMargin + 2 * kEdge, 60);
}

// Needs an open menu, since open_ is used as an index unchecked.
void MenuBar::dropDownRect(int& x, int& y, int& w, int& h) const {
    auto t = titles();
    const Title& title = t[size_t(open_)];
    auto e = entries(title);
    x = title.x;
    y = kHeight;
    w = dropDownWidth(e);
    h = (e.empty() ? 0 : e.back().y + e.back().height) + kEdge;
}

bool MenuBar::selectable(const Entry& e) const { return !e.item->isSeparator() && e.item->enabled; }

int MenuBar::titleAt(int x, int y) const {
    if (y < 0 || y >= kHeight) return -1;
    auto t = titles();
    for (size_t i = 0; i < t.size(); ++i)
        if (x >= t[i].x && x < t[i].x + t[i].width) return int(i);
    return -1;
}

// Gives -1 outside the drop-down or while closed. An index of 0 or more may still be a separator
// or a disabled item, so callers must ask selectable().
int MenuBar::entryAt(int x, int y) const {
    if (!isOpen()) return -1;
    int dx, dy, dw, dh;
    dropDownRect(dx, dy, dw, dh);
    if (x < dx || x >= dx + dw || y < dy || y >= dy + dh) return -1;
    auto e = entries(titles()[size_t(open_)]);
    for (size_t i = 0; i < e.size(); ++i)
        if (y - dy >= e[i].y && y - dy < e[i].y + e[i].height) return int(i);
    return -2;  // on the edge of the drop-down
}

void MenuBar::close() {
    if (open_ < 0) return;
    open_ = -1;
    hot_ = -1;
    ++version_;
}

void MenuBar::setHot(int hot) {
    if (hot == hot_) return;
    hot_ = hot;
    ++version_;
}

// The highlight is cleared first so that moveHot(1) starts its search at the top entry.
void MenuBar::openMenu(int index, bool selectFirst) {
    open_ = index;
    hot_ = -1;
    ++version_;
    if (selectFirst) moveHot(1);
}

// Skips separators and disabled items and wraps at both ends. After n tries it gives up, so a menu
// with nothing to select keeps its highlight unchanged.
void MenuBar::moveHot(int step) {
    auto e = entries(titles()[size_t(open_)]);
    if (e.empty()) return;
    int n = int(e.size());
    int i = hot_;
    for (int tries = 0; tries < n; ++tries) {
        // With four entries, -1 goes to 0 or 3 depending on direction, and 3 stepping down goes to
        // (3 + 1 + 4) % 4 = 0.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (selectable(e[size_t(i)])) {
            setHot(i);
            return;
        }
    }
}

// A press on an entry is taken but chooses nothing yet; mouseUp() does that.
bool MenuBar::mouseDown(int x, int y) {
    int t = titleAt(x, y);
    if (t >= 0) {
        if (t == open_) close();
        else openMenu(t, false);
        return true;
    }
    if (y >= 0 && y < kHeight) {
        close();
        return true;
    }
    if (!isOpen()) return false;
    // A press outside the open drop-down only closes it; the window beneath does not get it.
    if (entryAt(x, y) == -1) close();
    return true;
}

bool MenuBar::mouseMove(int x, int y) {
    if (!isOpen()) return y >= 0 && y < kHeight;
    int t = titleAt(x, y);
    if (t >= 0 && t != open_) {
        openMenu(t, false);
        return true;
    }
    int e = entryAt(x, y);
    if (e >= 0) {
        auto list = entries(titles()[size_t(open_)]);
        // Separators and disabled items clear the highlight, while the drop-down's edge (-2)
        // leaves it as it was.
        setHot(selectable(list[size_t(e)]) ? e : -1);
    } else if (e == -1) {
        setHot(-1);
    }
    return true;
}

// Releasing over the title that was just pressed hits no entry, so the menu stays open. Both click
// then click and press, drag, release therefore work.
bool MenuBar::mouseUp(int x, int y, MenuItem*& chosen) {
    chosen = nullptr;
    if (!isOpen()) return y >= 0 && y < kHeight;
    int e = entryAt(x, y);
    if (e >= 0) {
        auto list = entries(titles()[size_t(open_)]);
        if (selectable(list[size_t(e)])) {
            chosen = list[size_t(e)].item;
            close();
        }
    }
    return true;
}

bool MenuBar::key(int vk, bool alt, MenuItem*& chosen) {
    chosen = nullptr;
    auto t = titles();
    if (!isOpen()) {
        if (t.empty()) return false;
        if (vk == KeyF10) {
            openMenu(0, true);
            return true;
        }
        // Outside this range key codes collide with characters: KeyDelete is 46, also the code of
        // a full stop, and would pick a caption starting with one.
        if (!alt || vk < Key0 || vk > KeyZ) return false;
        for (size_t i = 0; i < t.size(); ++i)
            if (pickKey(t[i].caption) == char16_t(vk)) {
                openMenu(int(i), true);
                return true;
            }
        return false;
    }
    auto e = entries(t[size_t(open_)]);
    switch (vk) {
    case KeyEscape:
    case KeyF10:
    case KeyAlt:
        close();
        return true;
    case KeyLeft:
    case KeyRight: {
        int n = int(t.size());
        // Adding n keeps the left step from going negative: with three titles, 0 goes to (0 - 1 +
        // 3) % 3 = 2.
        openMenu((open_ + (vk == KeyRight ? 1 : -1) + n) % n, true);
        return true;
    }
    case KeyUp:
    case KeyDown:
        moveHot(vk == KeyDown ? 1 : -1);
        return true;
    case KeyReturn:
    case KeySpace:
        // With nothing highlighted the key is still taken and the menu stays open.
        if (hot_ >= 0 && selectable(e[size_t(hot_)])) {
            chosen = e[size_t(hot_)].item;
            close();
        }
        return true;
    default:
        break;
    }
    // Inside an open menu a letter or digit works with or without Alt; if two entries share a key,
    // the first selectable one wins.
    if (vk >= Key0 && vk <= KeyZ)
        for (const Entry& entry : e)
            if (selectable(entry) && pickKey(entry.caption) == char16_t(vk)) {
                chosen = entry.item;
                close();
                return true;
            }
    return true;  // an open menu takes every key
}

// The drop-down is painted over what the frame already holds below the bar, so the client area
// must be drawn before this.
void MenuBar::draw(Surface& frame) const {
    const int width = frame.width();
    frame.fillRect(0, 0, width, kHeight, SystemColor::ButtonFace);
    auto t = titles();
    const int textY = (kHeight - font_->lineHeight()) / 2;
    for (size_t i = 0; i < t.size(); ++i) {
        bool open = int(i) == open_;
        if (open) frame.fillRect(t[i].x, 1, t[i].width, kHeight - 2, SystemColor::Highlight);
        drawCaption(frame, *font_, t[i].x + kTitlePad, textY, t[i].caption,
                    open ? SystemColor::ButtonHighlight : SystemColor::ButtonText);
    }
    if (!isOpen()) return;

    int dx, dy, dw, dh;
    dropDownRect(dx, dy, dw, dh);
    frame.fillRect(dx, dy, dw, dh, SystemColor::ButtonFace);
    drawRaisedEdge(frame, dx, dy, dw, dh);
    auto e = entries(t[size_t(open_)]);
    for (size_t i = 0; i < e.size(); ++i) {
        const Entry& entry = e[i];
        int ey = dy + entry.y;
        if (entry.item->isSeparator()) {
            // The dark and light lines make an engraved groove: at height 8 they fall on rows 3
            // and 4, inset 2 pixels from either side.
            int my = ey + entry.height / 2 - 1;
            frame.fillRect(dx + 1 + kEdge - 2, my, dw - 2 * kEdge + 2, 1, SystemColor::ButtonShadow);
            frame.fillRect(dx + 1 + kEdge - 2, my + 1, dw - 2 * kEdge + 2, 1, SystemColor::ButtonHighlight);
            continue;
        }
        bool hot = int(i) == hot_;
        if (hot) frame.fillRect(dx + kEdge, ey, dw - 2 * kEdge, entry.height, SystemColor::Highlight);
        Pixel color = hot ? SystemColor::ButtonHighlight : SystemColor::ButtonText;
        int ty = ey + (entry.height - font_->lineHeight()) / 2;
        // Disabled text looks embossed: a light copy one pixel right and down goes first, then the
        // grey text over it. In the other order the light copy would cover the grey.
        if (!entry.item->enabled) {
            drawCaption(frame, *font_, dx + kEdge + kCheckMargin + 1, ty + 1, entry.caption, SystemColor::ButtonHighlight);
            color = SystemColor::ButtonShadow;
        }
        drawCaption(frame, *font_, dx + kEdge + kCheckMargin, ty, entry.caption, color);
        if (entry.item->checked) drawCheckMark(frame, dx + kEdge + (kCheckMargin - 7) / 2, ey + (entry.height - 7) / 2, color);
    }
}

}  // namespace platform
