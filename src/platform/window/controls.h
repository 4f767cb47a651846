#pragma once
// The window toolkit the game is written against: forms, picture boxes, labels, an image control, push
// buttons, timers and menus. Controls are plain objects; a host (the real window or the headless one)
// composites them, feeds them input and runs their timers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/font.h"
#include "platform/surface/gdi.h"
#include "platform/picture/picture.h"
#include "platform/surface/surface.h"
#include "platform/text/text_layout.h"
#include "platform/window/gamepad.h"

namespace platform {

class Container;
class Form;
class EventLoop;
class Host;

// Fixed colours standing in for the system colours of the original toolkit.
namespace SystemColor {
constexpr Pixel Window = rgb(255, 255, 255);             // &H80000005&
constexpr Pixel WindowText = rgb(0, 0, 0);               // &H80000008&
constexpr Pixel ButtonText = rgb(0, 0, 0);               // default fore colour of picture boxes
constexpr Pixel ButtonFace = rgb(192, 192, 192);
constexpr Pixel Highlight = rgb(0, 0, 128);              // &H8000000D&
constexpr Pixel ActiveBorder = rgb(192, 192, 192);       // &H8000000A&
constexpr Pixel AppWorkspace = rgb(128, 128, 128);       // system colour 12
constexpr Pixel ButtonShadow = rgb(128, 128, 128);
constexpr Pixel ButtonHighlight = rgb(255, 255, 255);
constexpr Pixel DarkShadow = rgb(64, 64, 64);
}  // namespace SystemColor

enum class Cursor { Arrow, Choice };
enum class Alignment { Left, Right, Center };

class Control {
public:
    explicit Control(std::string name) : name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    Container* parent() const { return parent_; }

    // Outer geometry in the container's client pixels.
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { setBounds(v, top_, width_, height_); }
    void setTop(int v) { setBounds(left_, v, width_, height_); }
    void setWidth(int v) { setBounds(left_, top_, v, height_); }
    void setHeight(int v) { setBounds(left_, top_, width_, v); }
    virtual void setBounds(int left, int top, int width, int height);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; changed(); }

    Cursor cursor() const { return cursor_; }
    void setCursor(Cursor c) { cursor_ = c; }

    std::function<void()> onClick;
    std::function<void()> onMouseMove;

    // Takes clicks itself when visible and enabled; a disabled label lets them through.
    virtual bool isContainer() const { return false; }

protected:
    // Something visible changed: the host presents again.
    void changed();
    Form* form() const;
    // Set by Form: finding a control's form on every change then needs no lookup of its type.
    bool isForm_ = false;

private:
    friend class Container;
    friend Host* hostOf(const Control& control);  // through the form
    std::string name_;
    Container* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    Cursor cursor_ = Cursor::Arrow;
};

class Container : public Control {
public:
    using Control::Control;
    bool isContainer() const override { return true; }
    // Children in stacking order, topmost first; add them in that order.
    void addChild(Control& child);
    const std::vector<Control*>& children() const { return children_; }
    // Client area size (inside any border).
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // Offset of the client area inside the outer rectangle (the border width).
    virtual int clientOffset() const { return 0; }

private:
    std::vector<Control*> children_;
};

enum class BorderStyle { None, FixedSingle };

// A picture box: a loaded picture, a persistent back buffer all drawing goes into, and the front image
// that the screen shows, brought up to date by loads, Cls, printing and Refresh, but not by raster drawing.
class PictureBox : public Container {
public:
    explicit PictureBox(std::string name);

    void setBounds(int left, int top, int width, int height) override;
    int clientWidth() const override { return back_.width(); }
    int clientHeight() const override { return back_.height(); }
    int clientOffset() const override { return border_ == BorderStyle::FixedSingle ? 2 : 0; }
    int ScaleWidth() const { return clientWidth(); }
    int ScaleHeight() const { return clientHeight(); }

    BorderStyle borderStyle() const { return border_; }
    void setBorderStyle(BorderStyle b);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v) { autoSize_ = v; }
    Pixel backColor() const { return backColor_; }
    void setBackColor(Pixel c);
    Pixel foreColor() const { return foreColor_; }
    void setForeColor(Pixel c) { foreColor_ = c; }
    const FontSpec& font() const { return fontSpec_; }
    void setFont(const FontSpec& f);

    // Loads a picture file by exactly this name; an empty name clears the picture. A file that is missing or
    // cannot be decoded gives no picture (one line on standard error per name).
    void LoadPicture(const std::u16string& name);
    void setPicture(Picture p);  // as assigning another box's picture
    const Picture& picture() const { return picture_; }
    void Cls();
    void Refresh();

    // Text output at the print position, in the fore colour, transparent; x advances by the text's width.
    void Print(std::u16string_view text);
    // Ends the line: x back to 0, y down by one line of the font.
    void EndLine();
    double CurrentX = 0;
    double CurrentY = 0;

    gdi::HDC hDC() { return &dc_; }
    Surface& backBuffer() { return back_; }
    const Surface& backBuffer() const { return back_; }
    // What the screen shows of this box.
    const Surface& frontImage() const;
    // Whether a Refresh now would show something new (raster drawing since the screen last looked).
    bool hasUnshownDrawing() const { return !frontStale_ && back_.version() != frontVersion_; }

private:
    void repaintFromPicture();  // background colour, then the picture at (0, 0)
    void invalidate();
    Font& fontObject();

    BorderStyle border_ = BorderStyle::FixedSingle;
    bool autoSize_ = false;
    Pixel backColor_ = SystemColor::ButtonFace;
    Pixel foreColor_ = SystemColor::ButtonText;
    FontSpec fontSpec_{};
    std::shared_ptr<Font> font_;
    std::string fontLanguage_;  // the text language font_ was chosen for
    const Host* fontHost_ = nullptr;  // and the host whose fonts it came from
    Picture picture_;
    Surface back_;
    mutable Surface front_;
    mutable bool frontStale_ = true;
    mutable uint64_t frontVersion_ = 0;  // the back buffer's version when the front image was taken
    gdi::DeviceContext dc_{};
};

class Label : public Control {
public:
    explicit Label(std::string name) : Control(std::move(name)) {}
    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c) { caption_ = std::move(c); changed(); }
    Pixel foreColor() const { return foreColor_; }
    void setForeColor(Pixel c) { foreColor_ = c; changed(); }
    const FontSpec& font() const { return font_; }
    void setFont(const FontSpec& f) { font_ = f; changed(); }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; changed(); }
    // Transparent labels show what lies beneath; opaque ones fill with their back colour.
    bool transparent = true;
    Pixel backColor = SystemColor::ButtonFace;
    // The caption wraps within the label's width (between CJK characters, or at blanks).
    bool wordWrap = true;

private:
    std::u16string caption_;
    Pixel foreColor_ = SystemColor::WindowText;
    FontSpec font_{};
    Alignment alignment_ = Alignment::Left;
};

// The width a label's caption breaks at (kNoWrap for a label that does not wrap): the label's own width; for
// a translation into a space-separated script no more than its container shows of it, so no word is cut off
// at the container's edge.
int captionWrapWidth(const Label& label);
// The rules the control's captions break by: the toolkit's, or kSpacedBreaking for such a translation.
const LineBreaking& captionBreaking(const Control& control);

// An image control: shows its picture stretched to its own size.
class ImageBox : public Control {
public:
    explicit ImageBox(std::string name) : Control(std::move(name)) {}
    void LoadPicture(const std::u16string& name);
    void setPicture(Picture p) { picture_ = std::move(p); changed(); }
    const Picture& picture() const { return picture_; }
    bool stretch = true;
    bool border = false;

private:
    Picture picture_;
};

class CommandButton : public Control {
public:
    explicit CommandButton(std::string name) : Control(std::move(name)) {}
    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c) { caption_ = std::move(c); changed(); }
    FontSpec font{};

private:
    std::u16string caption_;
};

class Timer {
public:
    explicit Timer(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    int interval() const { return interval_; }
    void setInterval(int ms) { interval_ = ms; }
    bool enabled() const { return enabled_; }
    // Enabling starts a fresh countdown; a late timer fires once, never a queue of missed ticks.
    void setEnabled(bool v);
    std::function<void()> onTimer;
    // While this answers true, a tick would change nothing, so the loop need not wake up for it; the
    // tick then comes as soon as the timer has something to do (it is overdue by then).
    std::function<bool()> idleWhen;

    // For the event loop.
    void attach(EventLoop* loop) { loop_ = loop; }
    uint64_t due = 0;

private:
    std::string name_;
    int interval_ = 0;
    bool enabled_ = false;
    EventLoop* loop_ = nullptr;
};

class MenuItem {
public:
    MenuItem(std::string name, std::u16string caption) : name_(std::move(name)), caption(std::move(caption)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;

public:
    std::u16string caption;  // "&" marks the access key; "-" is a separator
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem*> items;
    std::function<void()> onClick;
    bool isSeparator() const { return caption == u"-"; }
};
using Menu = MenuItem;

enum class FormBorder { FixedSingle, FixedDialog };

// A top-level window. Its client area has a drawing surface of its own, repainted from the background
// picture whenever its layout changes; its children are drawn over it.
class Form : public Container {
public:
    explicit Form(std::string name);

    std::u16string caption;
    FormBorder border = FormBorder::FixedSingle;
    bool controlBox = true;
    bool minButton = true;
    bool maxButton = false;
    bool keyPreview = true;
    std::vector<Menu*> menus;

    // Outer size and position in twips, as the window system measures windows.
    int twipsWidth() const { return twipsWidth_; }
    int twipsHeight() const { return twipsHeight_; }
    int twipsLeft() const { return twipsLeft_; }
    int twipsTop() const { return twipsTop_; }
    void setTwipsSize(int width, int height);
    void setTwipsPosition(int left, int top);
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;

    // Frame metrics of the fixed-single window: 3 pixels each side, a 19-pixel caption and menu bar.
    static constexpr int kFrame = 3;
    static constexpr int kCaption = 19;
    static constexpr int kMenuBar = 19;
    int menuBarHeight() const;
    int clientWidth() const override;
    int clientHeight() const override;
    // Outer geometry in pixels.
    int outerWidthPx() const { return twipsWidth_ / twipsPerPixelX; }
    int outerHeightPx() const { return twipsHeight_ / twipsPerPixelY; }
    int outerLeftPx() const { return twipsLeft_ / twipsPerPixelX; }
    int outerTopPx() const { return twipsTop_ / twipsPerPixelY; }

    Pixel backColor = SystemColor::ActiveBorder;
    // The window's icon and the image of the choice cursor (32 x 32, tip at the upper left).
    Picture icon;
    Picture choiceCursor;
    void setBackgroundPicture(Picture p);
    // A picture made when the window is first painted: a generated one costs nothing at start-up while
    // the opening's full-window picture box covers the window.
    void setBackgroundPicture(std::function<Picture()> make);
    const Picture& backgroundPicture() const {
        makeBackground();
        return background_;
    }
    gdi::HDC hDC() {
        paintIfStale();
        return &dc_;
    }
    Surface& surface() {
        paintIfStale();
        return surface_;
    }
    const Surface& surface() const {
        paintIfStale();
        return surface_;
    }
    void repaint();  // background colour, then the background picture
    // A repaint is due and not yet done: the surface shows no pixels until looked at.
    bool paintPending() const { return surfaceStale_; }
    // The surface's stamp as it stands, without the pending repaint (which counts as a change of its own).
    uint64_t surfaceVersion() const { return surface_.version(); }

    // Set by the event loop so that controls can ask for a present.
    EventLoop* loop = nullptr;
    // The window repaints its own surface when its layout changes; done when next looked at, so that a
    // run of layout changes costs one repaint.
    void childLayoutChanged() {
        surfaceStale_ = true;
        ++changeCount;
    }
    // Something in this form's tree changed.
    uint64_t changeCount = 0;

    std::function<void()> onLoad;
    std::function<void(int keyCode, int shift)> onKeyDown;
    // A game controller's button, as bound.
    std::function<void(PadAction action)> onPad;
    // A mouse button pressed anywhere on the form (the original's handlers take none).
    std::function<void()> onPress;
    std::function<void(int& cancel)> onUnload;

private:
    void resizeSurface();
    void paintIfStale() const;
    void makeBackground() const;
    mutable bool surfaceStale_ = false;
    // The surface's stamp, colour and picture of the last repaint: not drawn on since, it needs none.
    mutable uint64_t paintedStamp_ = 0;
    mutable Pixel paintedColor_ = 0;
    mutable uint64_t paintedPicture_ = 0;
    int twipsWidth_ = 0, twipsHeight_ = 0, twipsLeft_ = 0, twipsTop_ = 0;
    mutable Picture background_;
    mutable std::function<Picture()> makeBackground_;
    mutable Surface surface_;
    gdi::DeviceContext dc_{};
};

}  // namespace platform
