#pragma once
// A started main window in the game, past its opening: the scene view in its in-game place, so clicks
// reach the text window, and small scenarios written straight into the scene table.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/media_control.h"
#include "platform/window/headless_host.h"
#include "platform/picture/picture.h"
#include "shell/frmTextLoad.h"
#include "test_support.h"

namespace player_test {

using morvane::frmTextLoad;
using morvane::SceneRecord;

// Client points inside the text window (Picture1 at 13, 312 with a 2-pixel border).
struct Point {
    int x, y;
};
constexpr Point kChoice1{315, 342};
constexpr Point kChoice2{315, 374};
constexpr Point kChoice3{100, 406};
constexpr Point kTextWindow{315, 322};
constexpr Point kSceneView{300, 100};
constexpr Point kBackground{5, 5};

inline bool sent(const std::vector<std::string>& log, const std::string& command) {
    return std::find(log.begin(), log.end(), command) != log.end();
}

// A record that shows text, or offers three choices, written straight into the scene table.
inline void setText(SceneRecord& r, std::u16string text) {
    r.TextOn = -1;
    r.Text = std::move(text);
}
inline void setChoices(SceneRecord& r, std::u16string a, std::u16string b, std::u16string c) {
    r.SelectOn = -1;
    r.Select1 = std::move(a);
    r.Select2 = std::move(b);
    r.Select3 = std::move(c);
}

// One started game in its own folder and host.
struct Game : testing_support::StartedGame {
    explicit Game(std::string language = {})
        : StartedGame(testing_support::GameOptions().openingOver().inLanguage(std::move(language))) {  // the opening is over
        form->MainPicture.setBounds(117, 8, 400, 280);
        media();
    }
};

class PlayerTest : public ::testing::Test {
public:
    // A fresh game, for each case of a table.
    void restart() {
        game.reset();
        game = std::make_unique<Game>(textLanguage);
    }
    // The text language the games restart() makes are shown in.
    std::string textLanguage;

    frmTextLoad& f() { return game->f(); }
    platform::HeadlessHost& host() { return game->host; }
    SceneRecord& record(int i) { return f().SceneTable(i); }
    void text(int i, std::u16string t) { setText(record(i), std::move(t)); }
    void choices(int i, std::u16string a, std::u16string b, std::u16string c) {
        setChoices(record(i), std::move(a), std::move(b), std::move(c));
    }
    // The media commands sent since the last call.
    std::vector<std::string> media() { return game->media(); }
    // A picture file of one colour in the game folder.
    void writePicture(const std::string& name, int w, int h, platform::Pixel colour) {
        game->write(name, w, h, colour);
    }
    // Types until the line is complete.
    void typeAll() {
        for (int guard = 0; f().CharPos >= 1 && guard < 100000; ++guard) f().Timer1_Timer();
    }
    void click(Point p) { host().click(p.x, p.y); }
    void move(Point p) { host().move(p.x, p.y); }

    std::unique_ptr<Game> game = std::make_unique<Game>();
};

}  // namespace player_test
