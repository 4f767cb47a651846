// The read state (which texts this player has seen) and skip and auto-forward over it: what the file holds,
// how a changed scenario keeps it, and what skip does to the step (the text whole, the transition cut, no
// sound effect, the music still sent) and where it and auto-forward stop.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "extras/forwarding.h"
#include "extras/read_state.h"
#include "player_fixture.h"

namespace {

using extras::ReadState;
using namespace player_test;

extras::ShownText textShown(std::string text, std::string original = {}) {
    extras::ShownText shown;
    shown.kind = "text";
    shown.record = 2;
    shown.text = std::move(text);
    shown.hasOriginal = !original.empty();
    shown.original = std::move(original);
    return shown;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReadStateFile, KeepsTheTextsShownAndReadsThemBack) {
    testing_support::TempGameDir dir;
    const std::string path = dir.path() + "/data/morvane/0123456789abcdef/read.state";
    {
        ReadState state(path, "/games/one");
        state.shown(textShown("九月のはじめ。"));
        state.shown(textShown("It was early September.", "九月"));  // a translation counts by its original
        extras::ShownText choices = textShown("");
        choices.kind = "choices";
        choices.choices = {"森へ"};
        state.shown(choices);
        EXPECT_EQ(state.count(), 2u);
        state.closing();
    }
    const std::string text = fileText(path);
    EXPECT_TRUE(text.starts_with("morvane read state 1\nfolder /games/one\n")) << text;
    ReadState again(path, "/games/one");
    EXPECT_TRUE(again.isRead("九月のはじめ。"));
    EXPECT_TRUE(again.isRead("九月"));
    EXPECT_FALSE(again.isRead("It was early September."));
    EXPECT_FALSE(again.isRead("森へ"));
    // Nothing new read: the file is not written again.
    again.shown(textShown("九月のはじめ。"));
    std::filesystem::remove(path);
    again.closing();
    EXPECT_FALSE(std::filesystem::exists(path)) << "written again with nothing new";
}

TEST(ReadStateFile, LinesItDoesNotKnowAreLeftOutAndAFileWithoutItsHeaderReadsAsNothing) {
    const uint64_t key = ReadState::textKey("a");
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    std::string folder;
    const auto read = ReadState::decode(std::string("morvane read state 1\r\nfolder /g\r\n") + hex +
                                            "\r\nzzzz\n0123\n" + hex + "ff\n",
                                        &folder);
    EXPECT_EQ(read.size(), 1u);
    EXPECT_TRUE(read.contains(key));
    EXPECT_EQ(folder, "/g");
    EXPECT_TRUE(ReadState::decode(std::string(hex) + "\n").empty());
    EXPECT_TRUE(ReadState::decode("").empty());
    // A folder name with a line end would break the file's lines: it is left out.
    EXPECT_EQ(ReadState::encode({key}, "/a\nb"), std::string("morvane read state 1\n") + hex + "\n");
}

TEST(ReadStateFile, AChangedScenarioTakesOverTheStateOfItsFolder) {
    testing_support::TempGameDir dir;
    const std::string home = dir.path() + "/morvane";
    std::filesystem::create_directories(home + "/aaaaaaaaaaaaaaaa");
    std::filesystem::create_directories(home + "/bbbbbbbbbbbbbbbb");
    std::ofstream(home + "/aaaaaaaaaaaaaaaa/read.state") << ReadState::encode({ReadState::textKey("stays")}, "/games/one");
    std::ofstream(home + "/bbbbbbbbbbbbbbbb/read.state") << ReadState::encode({ReadState::textKey("other")}, "/games/two");
    std::ofstream(home + "/cccccccccccccccc") << "a file, not a folder";
    ReadState state(home + "/dddddddddddddddd/read.state", "/games/one");
    EXPECT_TRUE(state.isRead("stays"));
    EXPECT_FALSE(state.isRead("other"));
    state.closing();  // kept under the new id from now on
    EXPECT_TRUE(ReadState(home + "/dddddddddddddddd/read.state", "/games/elsewhere").isRead("stays"));
    // Another folder's state is never taken.
    EXPECT_FALSE(ReadState(home + "/eeeeeeeeeeeeeeee/read.state", "/games/three").isRead("stays"));
}

TEST(ForwardSettings, AutoDelayAndSkipValues) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t base, per;
    } cases[] = {{"2000+50", true, 2000, 50}, {"1500", true, 1500, 50}, {"0+0", true, 0, 0},
                 {"60000+60000", true, 60000, 60000}, {"60001", false, 0, 0}, {"+50", false, 0, 0},
                 {"2000+", false, 0, 0}, {"-1+5", false, 0, 0}, {"2 s", false, 0, 0}, {"", false, 0, 0}};
    for (const Case& c : cases) {
        extras::ForwardSettings settings;
        settings.autoBaseMs = settings.autoPerCharacterMs = 7;
        EXPECT_EQ(extras::parseAutoDelay(c.text, settings), c.ok) << c.text;
        EXPECT_EQ(settings.autoDelayMs(10), c.ok ? c.base + 10ull * c.per : 7 + 70ull) << c.text;
    }
    EXPECT_EQ(extras::ForwardSettings{}.autoDelayMs(20), 3000u);
    EXPECT_EQ(extras::parseSkipWhat("read"), extras::SkipWhat::Read);
    EXPECT_EQ(extras::parseSkipWhat("all"), extras::SkipWhat::All);
    EXPECT_FALSE(extras::parseSkipWhat("Read"));
}

class Skip : public PlayerTest {
public:
    // Tab's skip on, then time for the steps it makes.
    void skipFor(uint64_t ms) {
        host().key(platform::KeyTab);
        host().keyUp(platform::KeyTab);
        host().advance(ms);
    }
};

TEST_F(Skip, ShowsTheTextWholeCutsTheWipeLeavesOutTheSoundAndStopsAtTheFirstTextNotRead) {
    f().extras().useReadState(std::make_unique<ReadState>("", ""));
    writePicture("view.quv", 400, 280, platform::rgb(0, 200, 0));
    text(1, u"読んだ。");
    record(2).Gcls = u"2";
    record(2).Grp = u"view.quv";
    text(3, u"これも読んだ。");
    record(3).WaveOn = -1;
    record(3).Wave = u"1";
    record(3).MidiOn = -1;
    record(3).Midi = u"4";
    text(4, u"まだ読んでいない。");
    f().extras().shown(textShown("読んだ。"));
    f().extras().shown(textShown("これも読んだ。"));
    f().Snum = 1;
    media();
    skipFor(50);
    EXPECT_FALSE(f().forwarding.skipping());
    EXPECT_EQ(f().Snum, 5);
    // The unread text plays as always: typed, from its first character on.
    EXPECT_GE(f().CharPos, 1);
    EXPECT_EQ(f().FadeMode, morvane::kFadeIdle);
    EXPECT_EQ(f().MainPicture.backBuffer().at(10, 10), platform::rgb(0, 200, 0)) << "the wipe was not cut to its end";
    const std::vector<std::string> sentNow = media();
    EXPECT_TRUE(sent(sentNow, "play 4"));
    EXPECT_FALSE(sent(sentNow, "play SPON from 1 to 500"));
}

TEST_F(Skip, StopsAtChoicesAndBeforeTheEndMarker) {
    f().extras().forwarding.skip = extras::SkipWhat::All;
    text(1, u"一");
    choices(2, u"A|X", u"B|X", u"C|X");
    f().Snum = 1;
    skipFor(50);
    EXPECT_FALSE(f().forwarding.skipping());
    EXPECT_EQ(f().ChoiceWait, -1);
    restart();
    f().extras().forwarding.skip = extras::SkipWhat::All;
    text(1, u"一");
    record(2).EndOn = -1;
    f().Snum = 1;
    skipFor(50);
    EXPECT_FALSE(f().forwarding.skipping());
    EXPECT_EQ(f().Snum, 2);
    EXPECT_EQ(f().FadeMode, morvane::kFadeIdle) << "the end was played by skip";
}

TEST_F(Skip, CtrlSkipsOnlyHeldAloneAndTheMarkSitsInTheTextWindowsCorner) {
    f().extras().forwarding.skip = extras::SkipWhat::All;
    for (int i = 1; i < 40; ++i) text(i, u"行");
    f().Snum = 1;
    host().key(platform::KeyControl);
    host().key(platform::KeyC, platform::ShiftMaskCtrl);  // Ctrl+C
    host().keyUp(platform::KeyC);
    host().advance(500);
    EXPECT_FALSE(f().forwarding.skipping());
    EXPECT_EQ(host().mark().text, u"");
    host().keyUp(platform::KeyControl);
    host().key(platform::KeyControl);
    host().advance(morvane::Forwarding::kHoldMs + 5);
    EXPECT_TRUE(f().forwarding.skipping());
    EXPECT_EQ(host().mark().text, u"SKIP");
    const platform::PictureBox& window = f().Picture1;
    EXPECT_LT(host().mark().right, window.left() + window.width());
    EXPECT_GT(host().mark().right, window.left() + window.width() / 2);
    EXPECT_LE(host().mark().bottom, window.top() + window.height());
    host().keyUp(platform::KeyControl);
    EXPECT_FALSE(f().forwarding.skipping());
    EXPECT_EQ(host().mark().text, u"");
}

TEST_F(Skip, AutoForwardWaitsItsDelayAndAClickEndsIt) {
    f().extras().forwarding.autoBaseMs = 300;
    f().extras().forwarding.autoPerCharacterMs = 100;
    text(1, u"四文字だ");
    text(2, u"次");
    f().Snum = 1;
    click(kTextWindow);
    typeAll();
    host().key(platform::KeyA);
    host().keyUp(platform::KeyA);
    EXPECT_EQ(host().mark().text, u"AUTO");
    host().advance(650);
    EXPECT_EQ(f().Snum, 2) << "went on before 300 + 4 x 100 ms";
    host().advance(100);
    EXPECT_EQ(f().Snum, 3);
    click(kTextWindow);
    EXPECT_FALSE(f().forwarding.autoForward());
    EXPECT_EQ(host().mark().text, u"");
}

}  // namespace
