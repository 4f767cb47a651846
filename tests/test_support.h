#pragma once
// Shared fixtures: a temporary game folder that is both the game's folder and the current directory, and
// a main window started in it on the headless host.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/media_control.h"
#include "platform/files/files.h"
#include "platform/window/headless_host.h"
#include "platform/picture/picture.h"
#include "platform/text/text_codec.h"
#include "shell/frmTextLoad.h"
#include "test_adapters.h"

namespace testing_support {

class TempGameDir {
public:
    TempGameDir() {
        char pattern[] = "/tmp/morvane-test-XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempGameDir() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::u16string folder() const { return platform::fromUtf8(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(file(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
    std::filesystem::path previous_;
};

// A window the host draws and loads for, beside its main window: its controls take the host's fonts, text
// language and pictures. For the pictures a test builds to compare with what the game shows.
struct AsideWindow {
    explicit AsideWindow(platform::Host& host) { form.loop = &host.loop(); }
    platform::Form form{"aside"};
};

// How StartedGame starts; by default loaded at once on the host's own screen, the opening running.
struct GameOptions {
    std::optional<platform::ScreenInfo> screen;
    bool formLoad = true;
    bool opening = true;
    bool startNow = true;
    std::string language;  // the host's text language

    GameOptions& onScreen(const platform::ScreenInfo& s) { screen = s; return *this; }
    GameOptions& constructedOnly() { formLoad = false; return *this; }  // no Form_Load
    GameOptions& openingOver() { opening = false; return *this; }       // Timer3 stopped after loading
    GameOptions& later() { startNow = false; return *this; }            // files first, then start()
    GameOptions& inLanguage(std::string tag) { language = std::move(tag); return *this; }
};

// The main window of a game in its own folder and host.
class StartedGame {
public:
    explicit StartedGame(GameOptions options = {}) : options_(options) {
        if (options_.startNow) start();
    }
    void start() {
        construct();
        if (options_.formLoad) load();
    }
    // start() in two halves, for what the program sets on the form between them (its extras).
    void construct() {
        if (options_.screen) host.setScreen(*options_.screen);
        host.setTextLanguage(options_.language);
        form = std::make_unique<morvane::frmTextLoad>(host, morvane::GamePaths{dir.folder()});
    }
    void load() {
        form->Form_Load();
        if (!options_.opening) form->Timer3.setEnabled(false);
    }

    morvane::frmTextLoad& f() { return *form; }
    // A picture file in the game folder.
    void write(const std::string& name, const platform::Surface& s) {
        ASSERT_TRUE(platform::writeBmp24(s, dir.file(name)));
    }
    void write(const std::string& name, int w, int h, platform::Pixel colour) {
        write(name, platform::Surface(w, h, colour));
    }
    // The media commands sent since the last call.
    std::vector<std::string> media() { return host.media().takeCommandLog(); }
    // The commands a cue sends, found by sending it alone.
    template <typename Cue>
    std::vector<std::string> commandsOf(Cue cue) {
        media();
        (f().*cue)();
        return media();
    }

    TempGameDir dir;
    platform::HeadlessHost host{false, {}, adapters()};
    std::unique_ptr<morvane::frmTextLoad> form;

private:
    GameOptions options_;
};

}  // namespace testing_support
