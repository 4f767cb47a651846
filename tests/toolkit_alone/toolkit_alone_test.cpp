// The toolkit and its headless host on their own, linked without any adapter: a window runs its timers,
// draws its controls and loads the pictures our own reader takes; what only a library can do is refused
// with its reason, not left undefined.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/media_control.h"
#include "platform/picture/picture.h"
#include "platform/text/text_codec.h"
#include "platform/window/headless_host.h"

namespace platform {
namespace {

class ToolkitAlone : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/morvane-toolkit-XXXXXX";
        folder_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        host.loop().setMainForm(form);
        form.setTwipsSize(1200, 900);
        form.addChild(box);
        box.setBounds(0, 0, 40, 30);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    HeadlessHost host;
    Form form{"form"};
    PictureBox box{"box"};

private:
    std::string folder_;
    std::filesystem::path previous_;
};

TEST_F(ToolkitAlone, ATimerFiresAndABmpIsShownFromTheHostsPictures) {
    ASSERT_TRUE(writeBmp24(Surface(40, 30, rgb(10, 20, 30)), "sky.quv"));
    box.LoadPicture(u"SKY.quv");
    ASSERT_TRUE(box.picture());
    EXPECT_EQ(box.picture()->at(5, 5), rgb(10, 20, 30));
    EXPECT_EQ(host.pictures().stats().decodes, 1u);

    Timer timer{"timer"};
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.setInterval(100);
    host.loop().addTimer(timer);
    timer.setEnabled(true);
    host.advance(250);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(host.screenshot().at(5, 5), rgb(10, 20, 30));
}

TEST_F(ToolkitAlone, WhatNeedsALibraryIsRefusedWithItsReason) {
    const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                           0,    0,   0,   1,   0,    0,    0,    1,   8, 2, 0, 0,  0};
    std::string why;
    EXPECT_EQ(decodePicture(host.pictures().decoders(), png, sizeof png, &why), nullptr);
    EXPECT_EQ(why, "no decoder for PNG pictures");
    // Without a codec only ASCII converts.
    EXPECT_EQ(fromCp932("a\x82\xa0"), u"a\uFFFD\uFFFD");
    EXPECT_FALSE(toCp932(u"あ").has_value());
    // The blank fonts measure and draw nothing; sound is interpreted without output.
    EXPECT_GT(host.fonts().get(FontSpec{}, "")->textWidth(u"abc"), 0);
    EXPECT_EQ(host.media().SendString("open missing.mid type sequencer alias bgm"), kMediaFileNotFound);
}

}  // namespace
}  // namespace platform
