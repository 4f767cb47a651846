// The screenshot key: where the pictures folder is, and F12 or Alt+S writing the main window as a PNG
// without the game seeing the key.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extras/screenshot.h"
#include "test_adapters.h"
#include "platform/window/controls.h"
#include "platform/window/event_loop.h"
#include "platform/window/headless_host.h"
#include "platform/files/xdg.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// HOME and XDG_CONFIG_HOME pointed into a fresh folder for one test, and put back after it.
class FakeHome {
public:
    FakeHome() {
        char name[] = "/tmp/morvane-shot-XXXXXX";
        root_ = mkdtemp(name);
        keep("HOME", root_ + "/home");
        keep("XDG_CONFIG_HOME", root_ + "/config");
        fs::create_directories(root_ + "/config");
    }
    ~FakeHome() {
        for (auto& [name, value] : saved_) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        fs::remove_all(root_);
    }
    std::string home() const { return root_ + "/home"; }
    void userDirs(const std::string& text) const { std::ofstream(root_ + "/config/user-dirs.dirs") << text; }

private:
    void keep(const std::string& name, const std::string& value) {
        const char* old = getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PicturesFolder, AsXdgUserDirNamesIt) {
    struct Case {
        const char* file;      // user-dirs.dirs, nullptr: none
        const char* expected;  // below the fake home when it starts without "/"
    } cases[] = {
        {nullptr, "Pictures"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder"},
        {"# XDG_PICTURES_DIR=\"$HOME/Not\"\nXDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", "Pictures"},
        {"XDG_PICTURES_DIR=\"$HOMELESS/pics\"\n", "Pictures"},
        {"XDG_PICTURESQUE_DIR=\"$HOME/x\"\n", "Pictures"},
    };
    for (const Case& c : cases) {
        FakeHome fake;
        if (c.file) fake.userDirs(c.file);
        const std::string want = c.expected[0] == '/' ? c.expected : fake.home() + "/" + c.expected;
        EXPECT_EQ(xdgPicturesDir(), want) << (c.file ? c.file : "(no file)");
    }
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    auto be = [&](int at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3]; };
    return {be(16), be(20)};
}

TEST(ScreenshotKey, F12AndAltSWriteTheWindowAndTheGameNeverSeesThem) {
    FakeHome fake;
    fake.userDirs("XDG_PICTURES_DIR=\"$HOME/Shots\"\n");
    HeadlessHost host{false, {}, testing_support::adapters()};
    extras::useScreenshotKey(host);
    Form form{"form"};
    form.setTwipsSize(640 * 15, 480 * 15);
    form.keyPreview = true;
    std::vector<std::pair<int, int>> seen;
    form.onKeyDown = [&](int16_t key, int16_t shift) { seen.emplace_back(key, shift); };
    host.loop().setMainForm(form);

    auto key = [&](int code, int shift) {
        InputEvent e{InputEvent::Kind::KeyDown};
        e.key = code;
        e.shift = shift;
        host.loop().dispatch(e);
    };
    testing::internal::CaptureStdout();
    key(KeyF12, 0);
    key('S', 4);
    key('S', 0);  // plain S, and Alt with another letter, are the game's
    key('A', 4);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{'S', 0}, {'A', 4}}));
    const fs::path folder = fake.home() + "/Shots/Morvane";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files) {
        EXPECT_EQ(file.extension(), ".png");
        EXPECT_EQ(pngSize(file), std::make_pair(uint32_t(form.clientWidth()), uint32_t(form.clientHeight())))
            << file;
        EXPECT_NE(out.find("screenshot: " + file.string() + "\n"), std::string::npos) << out;
    }
}

}  // namespace
