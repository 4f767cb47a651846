// Sprites as AND/OR picture pairs on the scene view, and the scene view's in-game place.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/window/headless_host.h"
#include "platform/picture/picture.h"
#include "shell/frmTextLoad.h"
#include "test_support.h"

using morvane::frmTextLoad;
using platform::Pixel;
using platform::rgb;
using platform::Surface;

namespace {

constexpr Pixel kBlack = rgb(0, 0, 0);
constexpr Pixel kWhite = rgb(255, 255, 255);

struct Window : testing_support::StartedGame {
    Window() : StartedGame(testing_support::GameOptions().openingOver()) {}
};

// A background in which every pixel differs, so a wrong offset shows.
Surface gradient(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.set(x, y, rgb(uint8_t(x * 7 + 20), uint8_t(y * 5 + 30), uint8_t(x ^ y)));
    return s;
}

Pixel colourOf(const platform::PictureBox& box) { return box.picture() ? box.picture()->at(0, 0) : 0xFFFFFFFFu; }

}  // namespace

TEST(Sprites, PairNamesFollowTheFourCharacterRule) {
    struct Case {
        std::u16string name;
        std::string andFile, orFile;  // what must be loaded
        std::string decoy;            // a file the rule must not pick
    };
    const Case cases[] = {
        {u"abc", "abc.quv", "mabc.quv", "abc"},
        {u"abc.quv", "abc.quv", "mabc.quv", "abc.quv.quv"},
        {u"ABC.QUV", "ABC.QUV", "mABC.QUV", "ABC.QUV.quv"},  // "m" before the whole name, extension and all
        {u".Quv", ".Quv", "m.Quv", ".Quv.quv"},                // four characters, compared whole
        {u"quv", "quv.quv", "mquv.quv", "quv"},                // shorter than the extension
        {u"abcd", "abcd.quv", "mabcd.quv", "abcd"},
        {u"a.quvx", "a.quvx.quv", "ma.quvx.quv", "a.quvx"},
    };
    for (const Case& c : cases) {
        Window w;
        w.write(c.andFile, 3, 2, rgb(10, 20, 30));
        w.write(c.orFile, 3, 2, rgb(40, 50, 60));
        w.write(c.decoy, 1, 1, rgb(1, 1, 1));
        const std::u16string ext = w.f().PicExt;
        w.f().LoadSpritePair(c.name, w.f().PicExt, w.f().Picture2, w.f().Picture3);
        EXPECT_EQ(colourOf(w.f().Picture2), rgb(10, 20, 30)) << c.andFile;
        EXPECT_EQ(colourOf(w.f().Picture3), rgb(40, 50, 60)) << c.orFile;
        // Both surfaces take their picture's size.
        EXPECT_EQ(w.f().Picture2.ScaleWidth(), 3);
        EXPECT_EQ(w.f().Picture3.ScaleHeight(), 2);
        EXPECT_EQ(w.f().PicExt, ext);
    }
}

TEST(Sprites, CompositeIsBackgroundOrSilhouetteAndColours) {
    Window w;
    frmTextLoad& f = w.f();
    f.CentreSceneView();  // 396 x 276 inside the border
    const Surface background = gradient(396, 276);
    w.write("back.quv", background);
    f.MainPicture.LoadPicture(u"back.quv");

    // Columns of the 8 x 3 sprite: the cases of the compositing rule.
    struct Column {
        Pixel orPixel, andPixel;
    };
    const Column columns[] = {
        {kBlack, kWhite},              // outside the sprite: background unchanged
        {kWhite, rgb(200, 30, 90)},    // under the silhouette: the sprite's own colour
        {kBlack, rgb(128, 128, 128)},  // shadow: the background darkened
        {kBlack, rgb(255, 160, 160)},  // tint: the background ANDed with a colour
        {kWhite, kWhite},              // white sprite pixel
        {kWhite, kBlack},              // black sprite pixel
        {kBlack, kBlack},              // black shadow
        {kWhite, rgb(1, 2, 3)},
    };
    Surface andImage(8, 3), orImage(8, 3);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 3; ++y) {
            andImage.set(x, y, columns[x].andPixel);
            orImage.set(x, y, columns[x].orPixel);
        }
    w.write("spr.quv", andImage);
    w.write("mspr.quv", orImage);
    f.LoadSpritePair(u"spr", f.PicExt, f.Picture2, f.Picture3);

    const Surface before = f.MainPicture.frontImage();
    f.DrawSprite(f.MainPicture, f.Picture2, f.Picture3, 120, 10);
    const Surface& view = f.MainPicture.backBuffer();
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            Pixel expected = background.at(x, y);
            if (x >= 120 && x < 128 && y >= 10 && y < 13) {
                const Column& c = columns[x - 120];
                expected = (expected | c.orPixel) & c.andPixel;
            }
            ASSERT_EQ(view.at(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(view.at(121, 10), rgb(200, 30, 90));
    EXPECT_EQ(view.at(122, 11), background.at(122, 11) & rgb(128, 128, 128));

    // Raster drawing waits for a refresh.
    EXPECT_EQ(f.MainPicture.frontImage().pixels(), before.pixels());
    f.MainPicture.Refresh();
    EXPECT_EQ(f.MainPicture.frontImage().pixels(), view.pixels());

    // The loaded picture is untouched: Cls takes the sprite away again.
    f.MainPicture.Cls();
    EXPECT_EQ(f.MainPicture.backBuffer().pixels(), background.pixels());
}

TEST(Sprites, SpriteIsClippedAtTheRightEdge) {
    Window w;
    frmTextLoad& f = w.f();
    f.CentreSceneView();
    f.MainPicture.LoadPicture(u"");  // black
    w.write("wide.quv", 200, 4, rgb(0, 200, 0));
    w.write("mwide.quv", 200, 4, kWhite);
    f.LoadSpritePair(u"wide", f.PicExt, f.Picture2, f.Picture3);
    f.DrawSprite(f.MainPicture, f.Picture2, f.Picture3, 300, 0);
    const Surface& view = f.MainPicture.backBuffer();
    ASSERT_EQ(view.width(), 396);
    for (int x = 0; x < view.width(); ++x) EXPECT_EQ(view.at(x, 2), x >= 300 ? rgb(0, 200, 0) : kBlack) << x;
    EXPECT_EQ(view.at(395, 4), kBlack);
}

TEST(Sprites, MissingSpriteFilesDrawNothing) {
    Window w;
    frmTextLoad& f = w.f();
    w.write("back.quv", gradient(50, 40));
    f.MainPicture.LoadPicture(u"back.quv");
    const std::vector<Pixel> before = f.MainPicture.backBuffer().pixels();
    f.LoadSpritePair(u"nobody", f.PicExt, f.Picture2, f.Picture3);
    f.DrawSprite(f.MainPicture, f.Picture2, f.Picture3, 0, 0);
    EXPECT_EQ(f.MainPicture.backBuffer().pixels(), before);
}

TEST(Sprites, SceneViewIsCentredAboveTheTextWindow) {
    struct Case {
        int clientWidth, clientHeight, left, top;
    };
    // The text window is 120 high; div rounds the difference, then halves it dropping the fraction.
    for (Case c : {Case{632, 446, 116, 23}, Case{634, 436, 117, 18}, Case{633, 445, 116, 22}}) {
        Window w;
        frmTextLoad& f = w.f();
        const int frame = 2 * platform::Form::kFrame;
        f.Form.setTwipsSize((c.clientWidth + frame) * 15,
                            (c.clientHeight + frame + platform::Form::kCaption + platform::Form::kMenuBar) * 15);
        ASSERT_EQ(f.Form.clientWidth(), c.clientWidth);
        ASSERT_EQ(f.Form.clientHeight(), c.clientHeight);
        f.MainPicture.setBounds(0, 0, 10, 10);
        for (int run = 0; run < 2; ++run) {
            f.CentreSceneView();
            EXPECT_EQ(f.MainPicture.width(), 400);
            EXPECT_EQ(f.MainPicture.height(), 280);
            EXPECT_EQ(f.MainPicture.left(), c.left) << c.clientWidth;
            EXPECT_EQ(f.MainPicture.top(), c.top) << c.clientHeight;
        }
    }
}
