// --watch: the text script read again while the game runs, and the record on screen played again from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "scenario/scenario_codec.h"
#include "scenario/script_parser.h"
#include "shell/script_watch.h"
#include "test_support.h"
#include "tools/scn_tools.h"

namespace {

using morvane::SceneTableArray;
using testing_support::GameOptions;
using testing_support::StartedGame;

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// A passage labelled PLACE whose first record is "two"; the game stands just after playing it.
const std::string kFirst = "*\nTEXT: one\n*: PLACE\nTEXT: two\n*\nTEXT: three\n*\nEND\n";

struct WatchedGame {
    WatchedGame() : game(GameOptions().later()) {
        game.dir.write("3rd.scn", bytesOf(kFirst));
        auto table = std::make_unique<SceneTableArray>();
        int16_t max = 0, snum = 0;
        platform::StringLineSource source(kFirst);
        morvane::parseScript(source, *table, max, snum, u".quv");
        game.dir.write("3RD.SCN", *morvane::encodeScenario(*table, max));
        game.start();
        game.f().Timer3.setEnabled(false);
        game.f().Snum = 3;  // record 2, "two", has just been played
    }
    morvane::frmTextLoad& f() { return game.f(); }
    StartedGame game;
};

TEST(ScriptReload, PlaysTheRecordOnScreenAgainFromItsLabel) {
    struct Case {
        const char* script;
        int snumAfter;      // one past the record played again
        const char* text;   // that record's text
    } cases[] = {
        // A record added before the label: the passage moved, the place in it stays.
        {"*\nTEXT: zero\n*\nTEXT: one\n*: PLACE\nTEXT: two, edited\n*\nTEXT: three\n*\nEND\n", 4, "two, edited"},
        // The label gone: the record number stays.
        {"*\nTEXT: uno\n*\nTEXT: dos\n*\nTEXT: tres\n*\nEND\n", 3, "dos"},
    };
    for (const Case& c : cases) {
        WatchedGame g;
        g.f().CharPos = 3;  // halfway through typing: given up
        g.game.dir.write("3rd.scn", bytesOf(c.script));
        morvane::reloadScript(g.f(), g.game.dir.file("3rd.scn"));
        EXPECT_EQ(g.f().Snum, c.snumAfter) << c.script;
        EXPECT_EQ(platform::toUtf8(g.f().SceneTable(c.snumAfter - 1).Text), c.text) << c.script;
        EXPECT_EQ(g.f().CharPos, 1) << "the record's text is typed afresh: " << c.script;
    }
}

TEST(ScriptReload, KeepsTheFlagsAndWaitsForTheNextRoundDuringTheOpening) {
    WatchedGame g;
    g.f().Flags[40] = -1;
    g.f().Timer3.setEnabled(true);
    g.game.dir.write("3rd.scn", bytesOf("*\nTEXT: new\n*\nEND\n"));
    morvane::reloadScript(g.f(), g.game.dir.file("3rd.scn"));
    EXPECT_EQ(g.f().Snum, 3) << "the opening goes on";
    EXPECT_EQ(platform::toUtf8(g.f().SceneTable(1).Text), "new");
    EXPECT_EQ(g.f().SceneMax, 2);
    EXPECT_EQ(g.f().Flags[40], -1);
}

TEST(ScriptReload, NamesAKeyTypoButNotAComment) {
    WatchedGame g;
    g.game.dir.write("3rd.scn", bytesOf("; note: a comment\n*\nTEXTT: typo\n*: PLACE\nTEXT: two\n*\nEND\n"));
    testing::internal::CaptureStderr();
    morvane::reloadScript(g.f(), g.game.dir.file("3rd.scn"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("3rd.scn:3: warning: the key \"TEXTT\""), std::string::npos) << err;
    EXPECT_EQ(err.find("NOTE"), std::string::npos) << err;
}

// A save the script cannot be: said once, and the story goes on as it was. The compiled file, which the
// name reaches where no script is, is passed over in silence.
TEST(ScriptReload, ASaveWithNulBytesIsNamedAndTheOldScriptPlaysOn) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"a NUL byte", "*\nTEXT: one\n*: PLACE\nTEXT: t\0wo\n"s, "3rd.scn:4: it holds a NUL byte"},
        {"UTF-16", "\xff\xfe*\0\n\0"s, "3rd.scn: it is saved as UTF-16"},
    };
    for (const auto& c : cases) {
        WatchedGame g;
        g.game.dir.write("3rd.scn", bytesOf(c.bytes));
        testing::internal::CaptureStderr();
        morvane::reloadScript(g.f(), g.game.dir.file("3rd.scn"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find("the story goes on as it was"), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_EQ(platform::toUtf8(g.f().SceneTable(2).Text), "two") << c.what;
    }
    WatchedGame g;
    std::remove(g.game.dir.file("3rd.scn").c_str());
    testing::internal::CaptureStderr();
    morvane::reloadScript(g.f(), platform::nativePath(g.game.dir.file("3rd.scn")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(platform::toUtf8(g.f().SceneTable(2).Text), "two");
}

// With the tools' check, a save is told what morvane-scn check says of it, once: the jump to no label and the
// flag out of range that the parser alone passes over, or the summary line when nothing is wrong. A UTF-8 save
// is read as UTF-8.
TEST(ScriptReload, SaysWhatCheckSaysOfTheSavedScriptOnce) {
    const struct {
        const char* script;
        std::vector<const char*> says;
    } cases[] = {
        {"*\nTEXT: one\n*: PLACE\nTEXT: two\nGOTO: NOWHERE\n*\nFLAG: 300|ON\nEND\n",
         {"3rd.scn:5: error: GOTO jumps to the label \"NOWHERE\"", "3rd.scn:7: error: FLAG \"300|ON\" is ignored"}},
        {"*\nTEXT: one\n*: PLACE\nTEXT: 二つ目\n*\nEND\n",
         {"3rd.scn: 4 records, 1 label, 0 choice records, 1 of 1 end marker reached"}},
    };
    for (const auto& c : cases) {
        WatchedGame g;
        g.game.dir.write("3rd.scn", bytesOf(c.script));
        testing::internal::CaptureStderr();
        morvane::reloadScript(g.f(), g.game.dir.file("3rd.scn"), scn::checkScriptText);
        const std::string err = testing::internal::GetCapturedStderr();
        for (const char* says : c.says) {
            const size_t at = err.find(says);
            EXPECT_NE(at, std::string::npos) << says << "\n" << err;
            if (at != std::string::npos) {
                EXPECT_EQ(err.find(says, at + 1), std::string::npos) << err;
            }
        }
    }
    WatchedGame g;
    g.game.dir.write("3rd.scn", bytesOf("*\nTEXT: one\n*: PLACE\nTEXT: 二つ目\n*\nEND\n"));
    morvane::reloadScript(g.f(), g.game.dir.file("3rd.scn"), scn::checkScriptText);
    EXPECT_EQ(platform::toUtf8(g.f().SceneTable(2).Text), "二つ目");
}

// The whole way: an editor's save (a new file renamed over the old one) reaches the game's loop.
TEST(ScriptWatch, AnEditorsSaveIsReadAgainOnTheLoop) {
    WatchedGame g;
    morvane::ScriptWatch watch(g.f(), g.game.dir.path());
    ASSERT_TRUE(watch.ok()) << watch.error();
    g.game.dir.write(".3rd.scn.swp", bytesOf("*\nTEXT: one\n*: PLACE\nTEXT: saved by the editor\n*\nEND\n"));
    ASSERT_EQ(std::rename(g.game.dir.file(".3rd.scn.swp").c_str(), g.game.dir.file("3rd.scn").c_str()), 0);
    // The kernel's news comes on the watch's thread; the loop takes it at its next round.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g.f().SceneTable(2).Text != u"saved by the editor" && std::chrono::steady_clock::now() < give_up) {
        g.game.host.loop().runOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(platform::toUtf8(g.f().SceneTable(2).Text), "saved by the editor");
    EXPECT_EQ(g.f().Snum, 3);
}

}  // namespace
