// Drawing only what changed: where a surface was drawn on since a content it had, and the compositor that
// composes (and so pushes) only the changed parts of a window, checked against composing it whole.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/window/compositor.h"
#include "platform/window/headless_host.h"
#include "player_fixture.h"

using namespace platform;

namespace {

Rect whole(const Surface& s) { return Rect{0, 0, s.width(), s.height()}; }

TEST(SurfaceDamage, EachWriteNamesWhereItDrew) {
    const Surface dot(2, 2, rgb(9, 9, 9));
    struct Case {
        const char* what;
        std::function<void(Surface&)> write;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {"fillRect", [](Surface& s) { s.fillRect(3, 2, 4, 5, 1); }, Rect{3, 2, 4, 5}},
        {"fillRect clipped", [](Surface& s) { s.fillRect(-2, 18, 5, 9, 1); }, Rect{0, 18, 3, 2}},
        {"set", [](Surface& s) { s.set(7, 8, 1); }, Rect{7, 8, 1, 1}},
        {"draw", [&](Surface& s) { s.draw(dot, 5, 6); }, Rect{5, 6, 2, 2}},
        {"blit", [&](Surface& s) { blit(s, 10, 11, 2, 2, dot, 0, 0, SRCPAINT); }, Rect{10, 11, 2, 2}},
        {"fill", [](Surface& s) { s.fill(3); }, Rect{0, 0, 16, 20}},
        {"two writes", [](Surface& s) { s.set(1, 1, 1), s.set(4, 3, 1); }, Rect{1, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        Surface s(16, 20, rgb(1, 2, 3));
        s.set(0, 0, 5);  // pixels of its own
        const uint64_t shown = s.version();
        EXPECT_EQ(s.damageSince(shown), Rect{}) << c.what;
        c.write(s);
        EXPECT_EQ(s.damageSince(shown), c.expected) << c.what;
        EXPECT_EQ(s.damageSince(s.version()), Rect{}) << c.what;
    }
}

TEST(SurfaceDamage, AStampOfAnotherContentMeansTheWholeSurface) {
    Surface a(8, 8), b(8, 8);
    const uint64_t ofA = a.version();
    b.set(1, 1, 2);
    EXPECT_EQ(b.damageSince(ofA), whole(b));  // another surface's stamp
    // A copy carries the stamps of what it copied: asked from there, it names only later writes.
    Surface copy = a;
    copy.set(2, 3, 7);
    EXPECT_EQ(copy.damageSince(ofA), (Rect{2, 3, 1, 1}));
    // A resize starts a new picture; and a stamp from too many writes ago is forgotten.
    Surface resized = a;
    resized.resize(8, 8);
    EXPECT_EQ(resized.damageSince(ofA), whole(resized));
    for (int i = 0; i < 40; ++i) a.set(i % 8, 0, uint32_t(i));
    EXPECT_EQ(a.damageSince(ofA), whole(a));
}

TEST(SurfaceDamage, AFollowerCopiesOnlyWhatChangedOnceItHasPixelsOfItsOwn) {
    Surface back(16, 12, rgb(1, 2, 3));
    back.set(0, 0, 5);
    Surface front;
    front.follow(back);  // nothing of its own yet: it shares
    EXPECT_TRUE(front.sharesPixelsWith(back));
    const std::vector<Pixel>* held = &front.pixels();  // a const read: still shared
    back.fillRect(3, 4, 2, 2, rgb(9, 0, 0));           // the back buffer takes a copy of its own, once
    EXPECT_FALSE(front.sharesPixelsWith(back));
    EXPECT_EQ(&std::as_const(front).pixels(), held);
    for (int glyph = 0; glyph < 3; ++glyph) {
        back.fillRect(6 + glyph * 3, 7, 2, 3, rgb(0, uint8_t(40 * glyph), 9));
        front.follow(back);
        EXPECT_EQ(&std::as_const(front).pixels(), held) << glyph;  // copied into, not shared nor reallocated
        EXPECT_EQ(std::as_const(front).pixels(), std::as_const(back).pixels()) << glyph;
        EXPECT_EQ(front.version(), back.version());
        EXPECT_EQ(front.damageSince(front.version()), Rect{});
    }
    // Asked what changed since an earlier content, the follower answers as the back buffer does.
    const uint64_t earlier = front.version();
    back.set(15, 11, 1);
    front.follow(back);
    EXPECT_EQ(front.damageSince(earlier), (Rect{15, 11, 1, 1}));
    // A whole change is shared, and the pixels the follower had go back to the back buffer: its next
    // drawing over all of it (a fade step in place) writes into them, reading the shared ones, and the
    // follower still shows what it followed.
    back.fill(rgb(4, 4, 4));
    front.follow(back);
    EXPECT_TRUE(front.sharesPixelsWith(back));
    EXPECT_EQ(front.at(15, 11), rgb(4, 4, 4));
    PatternBrush half;
    for (size_t i = 0; i < half.cell.size(); ++i) half.cell[i] = i % 2 ? 0xFFFFFF : 0;
    blit(back, 0, 0, 16, 12, back, 0, 0, MERGECOPY, &half);
    EXPECT_EQ(&std::as_const(back).pixels(), held);
    EXPECT_EQ(back.at(0, 0), 0u);
    EXPECT_EQ(back.at(1, 0), rgb(4, 4, 4));
    EXPECT_EQ(front.at(0, 0), rgb(4, 4, 4));
    front.follow(back);
    EXPECT_TRUE(front.sharesPixelsWith(back));
    // A glyph after that copies the shared pixels into the spare once, and the follower copies only it.
    back.set(2, 2, 7);
    EXPECT_FALSE(front.sharesPixelsWith(back));
    EXPECT_EQ(back.at(1, 0), rgb(4, 4, 4));
    front.follow(back);
    EXPECT_EQ(front.at(2, 2), 7u);
    EXPECT_EQ(front.at(0, 0), 0u);
    Surface picture(16, 12, rgb(6, 6, 6));
    picture.set(0, 0, 1);
    back = picture;
    front.follow(back);
    EXPECT_TRUE(front.sharesPixelsWith(picture));
}

// A small window: the form's own surface, a picture box with a label on it, a label and an image on the form.
struct Window {
    HeadlessHost host{false, {}, testing_support::adapters()};
    Form form{"form"};
    PictureBox box{"box"};
    Label onBox{"onBox"};
    Label label{"label"};
    ImageBox image{"image"};
    Window() {
        host.loop().setMainForm(form);
        form.setTwipsSize(200 * 15, 150 * 15);
        form.addChild(label);
        form.addChild(box);
        form.addChild(image);
        box.addChild(onBox);
        box.setBounds(20, 10, 120, 80);
        box.setBackColor(rgb(0, 0, 64));
        onBox.setBounds(4, 4, 60, 20);
        onBox.setCaption(u"あい");
        label.setBounds(10, 95, 150, 20);
        label.setCaption(u"ラベル");
        image.setBounds(150, 10, 30, 30);
    }
};

// Composes incrementally into a frame below a 7-row band (as the menu bar), then checks the frame against
// the window composed whole, and returns what was drawn again.
std::vector<Rect> composeAndCompare(Compositor& c, const Form& form, Surface& frame) {
    constexpr int kTop = 7;
    std::vector<Rect> drawn = c.compose(form, frame, kTop);
    Surface fresh;
    composeClient(form, fresh, kTop);
    for (int y = kTop; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            if (frame.at(x, y) != fresh.at(x, y)) {
                ADD_FAILURE() << "stale pixel at " << x << "," << y;
                return drawn;
            }
    return drawn;
}

TEST(Compositor, FirstAllThenOnlyWhatChangedAndNothingWhenNothingDid) {
    Window w;
    Compositor c;
    Surface frame;
    EXPECT_EQ(composeAndCompare(c, w.form, frame), (std::vector<Rect>{Rect{0, 7, 194, 150 - 6 - 19}}));
    EXPECT_TRUE(composeAndCompare(c, w.form, frame).empty());
    EXPECT_TRUE(composeAndCompare(c, w.form, frame).empty());
    c.invalidate();
    EXPECT_EQ(composeAndCompare(c, w.form, frame).size(), 1u);
}

TEST(Compositor, EachKindOfChangeRedrawsItsPartOnly) {
    Picture red = std::make_shared<const Surface>(Surface(5, 5, rgb(255, 0, 0)));
    struct Case {
        const char* what;
        std::function<void(Window&)> change;
        int64_t mostArea;  // the changed part, at most
    };
    const std::vector<Case> cases = {
        {"caption", [](Window& w) { w.label.setCaption(u"ラベル二"); }, 150 * 20},
        {"colour", [](Window& w) { w.label.setForeColor(rgb(255, 0, 0)); }, 150 * 20},
        {"made opaque without a setter", [](Window& w) { w.label.transparent = false; }, 150 * 20},
        {"back colour without a setter",
         [](Window& w) { w.label.transparent = false, w.label.backColor = rgb(1, 2, 3); }, 150 * 20},
        {"moved", [](Window& w) { w.label.setLeft(30); }, 170 * 20},
        {"hidden", [](Window& w) { w.label.setVisible(false); }, 150 * 20},
        {"label on the box hidden", [](Window& w) { w.onBox.setVisible(false); }, 60 * 20},
        {"a glyph printed into the box", [](Window& w) { w.box.Print(u"字"); }, 16 * 16},
        {"a raster drawing refreshed",
         [&](Window& w) {
             blit(w.box.backBuffer(), 30, 40, 5, 5, *red, 0, 0, SRCCOPY);
             w.box.Refresh();
         },
         5 * 5},
        {"a raster drawing not yet refreshed",
         [&](Window& w) { blit(w.box.backBuffer(), 30, 40, 5, 5, *red, 0, 0, SRCCOPY); }, 0},
        {"the form's own surface drawn on", [](Window& w) { w.form.surface().fillRect(180, 100, 4, 4, 0); }, 16},
        {"an image's picture", [&](Window& w) { w.image.setPicture(red); }, 30 * 30},
        {"the box moved with its label", [](Window& w) { w.box.setLeft(25); }, 125 * 80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Window w;
        Compositor c;
        Surface frame;
        composeAndCompare(c, w.form, frame);
        k.change(w);
        const std::vector<Rect> drawn = composeAndCompare(c, w.form, frame);
        int64_t area = 0;
        for (const Rect& r : drawn) area += r.area();
        EXPECT_LE(area, k.mostArea);
        if (k.mostArea > 0) {
            EXPECT_GT(area, 0);
        }
        EXPECT_TRUE(composeAndCompare(c, w.form, frame).empty());
    }
}

// A control added beneath the others moves every look after it to where the look of another kind of control
// was kept; each change after that is still found, and drawn alone.
TEST(Compositor, ChangesAreFoundAfterAControlIsAddedBeneathTheOthers) {
    CommandButton button{"button"};  // outlives the form that holds it
    Window w;
    Compositor c;
    Surface frame;
    for (int round = 0; round < 3; ++round) composeAndCompare(c, w.form, frame);
    button.setBounds(5, 5, 40, 20);
    button.setCaption(u"ボタン");
    w.form.addChild(button);
    EXPECT_EQ(composeAndCompare(c, w.form, frame).size(), 1u);
    struct Step {
        const char* what;
        std::function<void()> change;
        int64_t mostArea;  // the changed part, at most; 0: nothing drawn
    };
    const std::vector<Step> steps = {
        {"nothing", [] {}, 0},
        {"the label's caption", [&] { w.label.setCaption(u"ラベル二"); }, 150 * 20},
        {"a glyph printed into the box", [&] { w.box.Print(u"字"); }, 16 * 16},
        {"the button's caption", [&] { button.setCaption(u"押す"); }, 40 * 20},
        {"nothing again", [] {}, 0},
        {"the label on the box hidden", [&] { w.onBox.setVisible(false); }, 60 * 20},
        {"the button's font without a setter", [&] { button.font.bold = true; }, 40 * 20},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const std::vector<Rect> drawn = composeAndCompare(c, w.form, frame);
        int64_t area = 0;
        for (const Rect& r : drawn) area += r.area();
        EXPECT_LE(area, step.mostArea);
        EXPECT_EQ(area > 0, step.mostArea > 0);
    }
}

// The opening's picture box covers the whole window: the window's background picture is neither made nor
// painted until the box moves off it, and then shows where it was uncovered.
TEST(Compositor, ABackgroundHiddenByAPictureBoxIsPaintedWhenUncovered) {
    Window w;
    int made = 0;
    w.form.setBackgroundPicture([&] {
        ++made;
        return std::make_shared<const Surface>(Surface(194, 125, rgb(0, 128, 0)));
    });
    w.box.setBounds(0, 0, w.form.clientWidth(), w.form.clientHeight());
    Compositor c;
    Surface frame;
    c.compose(w.form, frame, 7);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(w.form.paintPending());
    w.box.setBounds(20, 10, 120, 80);
    const std::vector<Rect> drawn = composeAndCompare(c, w.form, frame);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(frame.at(190, 7 + 120), rgb(0, 128, 0));
    EXPECT_TRUE(composeAndCompare(c, w.form, frame).empty());
}

// Asked to leave them, the compositor does not draw a changed part that one picture box's pixels show
// wholly (a fade step of the scene view), but names it and where in the picture it lies; anything else
// over the part (a label on the box or on the form) is drawn as ever.
TEST(Compositor, APartOnePictureShowsWhollyIsLeftToTheWindowAndDrawnWhenAsked) {
    Picture red = std::make_shared<const Surface>(Surface(5, 5, rgb(255, 0, 0)));
    struct Case {
        const char* what;
        Rect drawing;  // in the box, where red goes
        std::function<void(Window&)> before;
        bool left;
    };
    const std::vector<Case> cases = {
        {"away from the box's label", Rect{30, 40, 5, 5}, nullptr, true},
        {"under the box's label", Rect{10, 10, 5, 5}, nullptr, false},
        {"under the form's label moved over the box", Rect{30, 40, 5, 5}, [](Window& w) { w.label.setBounds(45, 45, 40, 20); },
         false},
        {"at the box's edge, cut by it", Rect{113, 73, 5, 5}, nullptr, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Window w;
        Compositor c;
        Surface frame;
        if (k.before) k.before(w);
        composeAndCompare(c, w.form, frame);
        blit(w.box.backBuffer(), k.drawing.x, k.drawing.y, k.drawing.w, k.drawing.h, *red, 0, 0, SRCCOPY);
        w.box.Refresh();
        const Surface old = frame;
        const std::vector<Rect> drawn = c.compose(w.form, frame, 7, true);
        Surface fresh;
        composeClient(w.form, fresh, 7);
        if (!k.left) {
            EXPECT_TRUE(c.shown().empty());
            EXPECT_FALSE(drawn.empty());
            EXPECT_EQ(std::as_const(frame).pixels(), std::as_const(fresh).pixels());
            continue;
        }
        ASSERT_EQ(c.shown().size(), 1u);
        EXPECT_TRUE(drawn.empty());
        const ShownPart& p = c.shown()[0];
        EXPECT_EQ(p.source, &w.box.frontImage());
        EXPECT_EQ(p.part.intersect(Rect{0, 0, frame.width(), frame.height()}), p.part);
        EXPECT_EQ(std::as_const(frame).pixels(), old.pixels());  // not drawn
        for (int y = p.part.y; y < p.part.y + p.part.h; ++y)
            for (int x = p.part.x; x < p.part.x + p.part.w; ++x)
                ASSERT_EQ(p.source->at(x - p.part.x + p.sourceX, y - p.part.y + p.sourceY), fresh.at(x, y)) << x << "," << y;
        EXPECT_NE(old.at(p.part.x, p.part.y), fresh.at(p.part.x, p.part.y));
        composeClientPart(w.form, frame, 7, p.part);
        EXPECT_EQ(std::as_const(frame).pixels(), std::as_const(fresh).pixels());
        EXPECT_TRUE(c.compose(w.form, frame, 7, true).empty());
        EXPECT_TRUE(c.shown().empty());
    }
}

class DamageInGame : public player_test::PlayerTest {};

// The typewriter and the marker in the started game: one typed character is one small rectangle in the
// text window, a marker blink the marker's own, and a tick that changes nothing draws nothing.
TEST_F(DamageInGame, ATypedCharacterAndTheMarkerBlinkAreSmallRectangles) {
    text(1, u"放課後の校舎");
    f().NextScene();
    Compositor c;
    Surface frame;
    composeAndCompare(c, f().Form, frame);
    EXPECT_TRUE(composeAndCompare(c, f().Form, frame).empty());
    for (int k = 0; k < 6; ++k) {
        f().Timer1_Timer();
        const std::vector<Rect> drawn = composeAndCompare(c, f().Form, frame);
        ASSERT_EQ(drawn.size(), 1u) << k;
        EXPECT_LE(drawn[0].w, 26) << k;
        EXPECT_LE(drawn[0].h, 26) << k;
    }
    f().Timer1_Timer();  // the end of the line: the marker may blink from now on
    ASSERT_EQ(f().CharPos, -1);
    composeAndCompare(c, f().Form, frame);
    const platform::Label& marker = f().Label1;
    for (int k = 0; k < 2; ++k) {
        f().Timer4_Timer();
        const std::vector<Rect> drawn = composeAndCompare(c, f().Form, frame);
        ASSERT_EQ(drawn.size(), 1u) << k;
        EXPECT_LE(drawn[0].area(), int64_t(marker.width()) * marker.height()) << k;
    }
}

}  // namespace
