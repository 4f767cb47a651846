// The controls of the original's forms (labels, images, picture boxes, buttons, timers, menus): their
// properties, their drawing on a Surface, and the pictures their Picture property loads by name.

#include "platform/window/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/diagnostics.h"
#include "platform/picture/picture_cache.h"
#include "platform/text/text_codec.h"
#include "platform/text/text_language.h"
#include "platform/window/event_loop.h"
#include "platform/window/host.h"

namespace platform {

namespace {

// One line on standard error per picture name, however often the game asks for it.
void reportMissingPicture(const std::u16string& name, const std::string& why) {
    static OncePerKey reported;
    const std::string file = toUtf8(name);
    if (reported.first(file)) diagnostic("picture \"" + file + "\" not loaded: " + why);
}

// Through the pictures of the host that shows the control.
Picture loadNamedPicture(const Control& control, const std::u16string& name) {
    if (name.empty()) return nullptr;
    std::string why;
    const Host* host = hostOf(control);
    Picture p = host ? host->pictures().load(toPathBytes(name), &why) : nullptr;
    if (!host) why = "the window is not shown";
    if (!p) reportMissingPicture(name, why.empty() ? "cannot be read" : why);
    return p;
}

}  // namespace

// ---- Control ----

void Control::setBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (auto* f = dynamic_cast<Form*>(parent_)) f->childLayoutChanged();
    changed();
}

void Control::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    // Showing or hiding a window's child exposes the window's own background there.
    if (auto* f = dynamic_cast<Form*>(parent_)) f->childLayoutChanged();
    changed();
}

Form* Control::form() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    return c->isForm_ ? static_cast<Form*>(const_cast<Control*>(c)) : nullptr;
}

void Control::changed() {
    if (Form* f = form()) ++f->changeCount;
}

void Container::addChild(Control& child) {
    child.parent_ = this;
    children_.push_back(&child);
}

// ---- PictureBox ----

PictureBox::PictureBox(std::string name) : Container(std::move(name)) { dc_.surface = &back_; }

void PictureBox::setBounds(int left, int top, int width, int height) {
    Control::setBounds(left, top, width, height);
    int off = clientOffset();
    int w = std::max(this->width() - 2 * off, 0), h = std::max(this->height() - 2 * off, 0);
    if (w == back_.width() && h == back_.height()) return;
    // The persistent drawing keeps what still fits; new area gets the background colour.
    Surface old = std::move(back_);
    back_ = Surface(w, h, backColor_);
    back_.draw(old, 0, 0);
    dc_.surface = &back_;
    invalidate();
}

void PictureBox::setBorderStyle(BorderStyle b) {
    border_ = b;
    int w = width(), h = height();
    Control::setBounds(left(), top(), w, h);
    back_ = Surface(std::max(w - 2 * clientOffset(), 0), std::max(h - 2 * clientOffset(), 0), backColor_);
    dc_.surface = &back_;
    repaintFromPicture();
}

void PictureBox::setBackColor(Pixel c) {
    backColor_ = c;
    repaintFromPicture();
}

void PictureBox::setFont(const FontSpec& f) {
    fontSpec_ = f;
    font_.reset();
}

Font& PictureBox::fontObject() {
    // The face depends on the host's fonts and text language too, which may be set after the first text
    // was printed.
    const Host* host = hostOf(*this);
    static const std::string kNoLanguage;
    const std::string& language = host ? host->textLanguage() : kNoLanguage;
    if (!font_ || fontHost_ != host || fontLanguage_ != language) {
        fontHost_ = host;
        fontLanguage_ = language;
        font_ = fontFor(*this, fontSpec_);
    }
    return *font_;
}

void PictureBox::LoadPicture(const std::u16string& name) { setPicture(loadNamedPicture(*this, name)); }

void PictureBox::setPicture(Picture p) {
    picture_ = std::move(p);
    if (autoSize_ && picture_) {
        // The box is painted from the picture below: what it showed need not be kept through the resize,
        // which for a large picture would take one more surface of its size.
        back_ = Surface();
        int off = clientOffset();
        setBounds(left(), top(), picture_->width() + 2 * off, picture_->height() + 2 * off);
    }
    repaintFromPicture();
}

void PictureBox::repaintFromPicture() {
    back_.fill(backColor_);
    if (picture_) back_.draw(*picture_, 0, 0);
    invalidate();
}

void PictureBox::Cls() {
    repaintFromPicture();
    CurrentX = 0;
    CurrentY = 0;
}

void PictureBox::Refresh() {
    // Nothing drawn since the screen last took the back buffer: the repaint would show the same picture.
    if (!frontStale_ && back_.version() == frontVersion_) return;
    invalidate();
}

void PictureBox::invalidate() {
    frontStale_ = true;
    changed();
}

const Surface& PictureBox::frontImage() const {
    if (frontStale_) {
        front_.follow(back_);
        frontVersion_ = back_.version();
        frontStale_ = false;
    }
    return front_;
}

void PictureBox::Print(std::u16string_view text) {
    Font& f = fontObject();
    f.draw(back_, int(std::lround(CurrentX)), int(std::lround(CurrentY)), text, foreColor_);
    CurrentX += f.textWidth(text);
    invalidate();
}

void PictureBox::EndLine() {
    CurrentX = 0;
    CurrentY += fontObject().lineHeight();
}

// ---- Label ----

int captionWrapWidth(const Label& label) {
    if (!label.wordWrap) return kNoWrap;
    const auto* box = label.parent();
    if (laidOutAsOriginal(textLanguageOf(label)) || !box) return label.width();
    return std::max(std::min(label.width(), box->clientWidth() - std::max(label.left(), 0)), 0);
}

const LineBreaking& captionBreaking(const Control& control) {
    return laidOutAsOriginal(textLanguageOf(control)) ? kCaptionBreaking : kSpacedBreaking;
}

// ---- ImageBox ----

void ImageBox::LoadPicture(const std::u16string& name) { setPicture(loadNamedPicture(*this, name)); }

// ---- Timer ----

void Timer::setEnabled(bool v) {
    if (v && !enabled_) due = loop_ ? loop_->dueAfter(loop_->now(), interval_) : uint64_t(std::max(interval_, 0));
    enabled_ = v;
}

// ---- Form ----

Form::Form(std::string name) : Container(std::move(name)) {
    isForm_ = true;
    dc_.surface = &surface_;
}

int Form::menuBarHeight() const {
    for (const Menu* m : menus)
        if (m->visible) return kMenuBar;
    return 0;
}

int Form::clientWidth() const { return std::max(outerWidthPx() - 2 * kFrame, 0); }
int Form::clientHeight() const { return std::max(outerHeightPx() - 2 * kFrame - kCaption - menuBarHeight(), 0); }

void Form::setTwipsSize(int width, int height) {
    twipsWidth_ = width;
    twipsHeight_ = height;
    resizeSurface();
}

void Form::setTwipsPosition(int left, int top) {
    twipsLeft_ = left;
    twipsTop_ = top;
    ++changeCount;
}

void Form::resizeSurface() {
    surface_.resize(clientWidth(), clientHeight(), backColor);
    dc_.surface = &surface_;
    repaint();
}

void Form::setBackgroundPicture(Picture p) {
    background_ = std::move(p);
    makeBackground_ = nullptr;
    repaint();
}

void Form::setBackgroundPicture(std::function<Picture()> make) {
    background_ = nullptr;
    makeBackground_ = std::move(make);
    repaint();
}

void Form::makeBackground() const {
    if (!makeBackground_) return;
    background_ = makeBackground_();
    makeBackground_ = nullptr;
}

void Form::repaint() {
    // Painted when next looked at: while a picture box covers the client area nobody looks.
    surfaceStale_ = true;
    ++changeCount;
}

void Form::paintIfStale() const {
    if (!surfaceStale_) return;
    surfaceStale_ = false;
    makeBackground();
    // A child shown, hidden or moved over a surface nobody drew on would paint the very same pixels again,
    // and the screen would draw all of them again.
    const auto pictureStamp = [this] { return background_ ? background_->version() : 0; };
    if (surface_.version() == paintedStamp_ && backColor == paintedColor_ && pictureStamp() == paintedPicture_) return;
    surface_.fill(backColor);
    if (background_) surface_.draw(*background_, 0, 0);
    paintedStamp_ = surface_.version();
    paintedColor_ = backColor;
    paintedPicture_ = pictureStamp();
}

}  // namespace platform
