// The toolkit's own behaviour: hit testing, timers, DoEvents nesting, picture boxes' front image.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "test_adapters.h"
#include "platform/window/controls.h"
#include "platform/window/headless_host.h"
#include "platform/window/hit_test.h"

using namespace platform;

namespace {

struct TinyWindow {
    HeadlessHost host{false, {}, testing_support::adapters()};
    Form form{"form"};
    PictureBox box{"box"};
    Label top{"top"};
    Label under{"under"};
    TinyWindow() {
        form.setTwipsSize(640 * 15, 480 * 15);
        form.addChild(box);
        box.addChild(top);
        box.addChild(under);
        box.setBounds(10, 10, 100, 50);
        top.setBounds(0, 0, 96, 46);
        under.setBounds(0, 20, 96, 20);
        host.loop().setMainForm(form);
    }
};

}  // namespace

TEST(Toolkit, ClientAreaOfTheFixedSingleWindow) {
    Form f{"f"};
    MenuItem menu{"m", u"Menu"}, hidden{"h", u"Hidden"};
    hidden.visible = false;
    f.setTwipsSize(640 * 15, 480 * 15);
    EXPECT_EQ(f.clientWidth(), 634);
    EXPECT_EQ(f.clientHeight(), 455);  // no visible menu: no menu bar
    f.menus = {&hidden};
    EXPECT_EQ(f.clientHeight(), 455);
    f.menus = {&menu, &hidden};
    EXPECT_EQ(f.clientHeight(), 436);
}

TEST(Toolkit, HitTestingFollowsStackingAndLetsDisabledLabelsThrough) {
    TinyWindow w;
    // The box's border is 2 pixels: client (0,0) of the box is form pixel (12,12).
    EXPECT_EQ(hitTest(w.form, 12 + 5, 12 + 25), &w.top);
    w.top.setEnabled(false);
    EXPECT_EQ(hitTest(w.form, 12 + 5, 12 + 25), &w.under);
    w.under.setEnabled(false);
    EXPECT_EQ(hitTest(w.form, 12 + 5, 12 + 25), &w.box);
    w.box.setVisible(false);
    EXPECT_EQ(hitTest(w.form, 12 + 5, 12 + 25), nullptr);  // the form itself
    EXPECT_EQ(hitTest(w.form, 5, 5), nullptr);
}

TEST(Toolkit, ClickReachesTheControlBeneathADisabledLabel) {
    TinyWindow w;
    int boxClicks = 0, labelClicks = 0, formClicks = 0;
    w.box.onClick = [&] { ++boxClicks; };
    w.top.onClick = [&] { ++labelClicks; };
    w.form.onClick = [&] { ++formClicks; };
    w.under.setEnabled(false);
    w.top.setEnabled(false);
    w.host.click(20, 40);
    w.top.setEnabled(true);
    w.host.click(20, 40);
    w.host.click(300, 300);
    EXPECT_EQ(boxClicks, 1);
    EXPECT_EQ(labelClicks, 1);
    EXPECT_EQ(formClicks, 1);
}

TEST(Toolkit, ChoiceCursorOnlyOverEnabledLabelsThatAskForIt) {
    TinyWindow w;
    w.top.setCursor(Cursor::Choice);
    EXPECT_EQ(cursorAt(w.form, 20, 20), Cursor::Choice);
    w.top.setEnabled(false);
    EXPECT_EQ(cursorAt(w.form, 20, 20), Cursor::Arrow);
}

TEST(Toolkit, ALateTimerFiresOnceAndMissedTicksAreNotMadeUp) {
    TinyWindow w;
    Timer t{"t"};
    int ticks = 0;
    t.setInterval(80);
    t.onTimer = [&] { ++ticks; };
    w.host.loop().addTimer(t);
    t.setEnabled(true);
    w.host.advance(400);
    EXPECT_EQ(ticks, 5);
    // A handler that runs long (the clock jumps past several due times) costs the missed ticks.
    Timer slow{"slow"};
    slow.setInterval(5);
    int slowTicks = 0;
    slow.onTimer = [&] { ++slowTicks; };
    w.host.loop().addTimer(slow);
    slow.setEnabled(true);
    slow.due = 0;  // as if it had been due long ago
    w.host.loop().runDueTimers();
    EXPECT_EQ(slowTicks, 1);
    EXPECT_EQ(slow.due, w.host.nowMs() + 5);
}

TEST(Toolkit, EnablingATimerStartsAFreshCountdown) {
    TinyWindow w;
    Timer t{"t"};
    int ticks = 0;
    t.setInterval(100);
    t.onTimer = [&] { ++ticks; };
    w.host.loop().addTimer(t);
    w.host.advance(250);
    t.setEnabled(true);
    w.host.advance(99);
    EXPECT_EQ(ticks, 0);
    w.host.advance(1);
    EXPECT_EQ(ticks, 1);
}

// A host asleep until its next timer (a second away when only the marker blinks) must wake for a task another
// thread posts, such as a scenario saved under --watch.
TEST(Toolkit, ATaskPostedFromAnotherThreadWakesTheHostAndRunsInTheNextRound) {
    TinyWindow w;
    std::atomic<int> wakes{0};
    w.host.loop().setWakeUp([&] { ++wakes; });
    bool ran = false;
    std::thread([&] { w.host.loop().postTask([&] { ran = true; }); }).join();
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(ran);  // never on the posting thread
    w.host.loop().runOnce();
    EXPECT_TRUE(ran);
    w.host.loop().setWakeUp(nullptr);
}

TEST(Toolkit, DoEventsInsideAKeyHandlerRunsAPendingClickToItsEnd) {
    TinyWindow w;
    std::vector<std::string> order;
    w.form.onClick = [&] { order.push_back("click"); };
    w.form.onKeyDown = [&](int key, int) {
        order.push_back("key " + std::to_string(key) + " begins");
        w.host.loop().DoEvents();
        order.push_back("key " + std::to_string(key) + " ends");
    };
    w.host.postClick(300, 300);
    w.host.key(13);
    EXPECT_EQ(order, (std::vector<std::string>{"key 13 begins", "click", "key 13 ends"}));
}

TEST(Toolkit, RasterDrawingWaitsForRefreshWhileLoadsAndClsShowAtOnce) {
    TinyWindow w;
    w.box.setBackColor(rgb(0, 0, 0));
    (void)w.box.frontImage();  // what the screen shows now
    Surface white(4, 4, rgb(255, 255, 255));
    blit(w.box.backBuffer(), 0, 0, 4, 4, white, 0, 0, SRCCOPY);
    EXPECT_EQ(w.box.frontImage().at(1, 1), rgb(0, 0, 0));
    w.box.Refresh();
    EXPECT_EQ(w.box.frontImage().at(1, 1), rgb(255, 255, 255));
    w.box.Cls();
    EXPECT_EQ(w.box.frontImage().at(1, 1), rgb(0, 0, 0));
}

TEST(Toolkit, AutoSizeTakesThePictureSizeAndClsBringsThePictureBack) {
    PictureBox box{"b"};
    box.setBorderStyle(BorderStyle::None);
    box.setAutoSize(true);
    box.setBackColor(rgb(0, 0, 0));
    auto pic = std::make_shared<const Surface>(7, 3, rgb(10, 20, 30));
    box.setPicture(pic);
    EXPECT_EQ(box.width(), 7);
    EXPECT_EQ(box.height(), 3);
    box.backBuffer().fill(rgb(1, 1, 1));
    box.Cls();
    EXPECT_EQ(box.backBuffer().at(6, 2), rgb(10, 20, 30));
    box.LoadPicture(u"");  // a load with no name clears the picture
    EXPECT_EQ(box.picture(), nullptr);
    EXPECT_EQ(box.backBuffer().at(0, 0), rgb(0, 0, 0));
}

// However often the game asks for a picture that is not there, its name is reported once; the picture box
// and the image control share the record.
TEST(Toolkit, AMissingPictureIsReportedOncePerName) {
    PictureBox box{"b"};
    ImageBox image{"i"};
    testing::internal::CaptureStderr();
    box.LoadPicture(u"no picture A.quv");
    image.LoadPicture(u"no picture A.quv");
    box.LoadPicture(u"no picture B.quv");
    box.LoadPicture(u"no picture A.quv");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(box.picture(), nullptr);
    const std::string a = "morvane: picture \"no picture A.quv\" not loaded: ";
    const std::string b = "morvane: picture \"no picture B.quv\" not loaded: ";
    const size_t end = err.find('\n');
    ASSERT_NE(end, std::string::npos) << err;
    EXPECT_EQ(err.compare(0, a.size(), a), 0) << err;
    EXPECT_EQ(err.compare(end + 1, b.size(), b), 0) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

// A window-sized picture box showing a picture of its own size holds the picture's pixels once, until
// something is drawn into it; the picture itself never changes.
TEST(Toolkit, APictureOfTheBoxSizeIsHeldOnceUntilDrawnOn) {
    PictureBox box{"b"};
    box.setBorderStyle(BorderStyle::None);
    box.setBounds(0, 0, 6, 4);
    auto pic = std::make_shared<Surface>(6, 4, rgb(10, 20, 30));
    pic->set(5, 3, rgb(1, 2, 3));
    box.setPicture(pic);
    EXPECT_TRUE(box.backBuffer().sharesPixelsWith(*pic));
    EXPECT_TRUE(box.frontImage().sharesPixelsWith(*pic));
    Surface white(2, 2, rgb(255, 255, 255));
    blit(box.backBuffer(), 4, 2, 2, 2, white, 0, 0, SRCCOPY);
    EXPECT_EQ(box.frontImage().at(5, 3), rgb(1, 2, 3));  // not shown before a refresh
    box.Refresh();
    EXPECT_EQ(box.frontImage().at(5, 3), rgb(255, 255, 255));
    EXPECT_EQ(pic->at(5, 3), rgb(1, 2, 3));
    box.Cls();
    EXPECT_TRUE(box.backBuffer().sharesPixelsWith(*pic));
}

TEST(Toolkit, ClosingTheMainWindowRunsUnloadThenEnds) {
    TinyWindow w;
    int unloads = 0;
    w.form.onUnload = [&](int&) { ++unloads; };
    EXPECT_THROW(w.host.close(), ProgramEnd);
    EXPECT_EQ(unloads, 1);
}
