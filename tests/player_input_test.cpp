// Input routing: what a click, Enter, Space or Esc does in each phase.

#include <functional>

#include "player_fixture.h"

using namespace player_test;
namespace {

class PlayerInput : public PlayerTest {};

TEST_F(PlayerInput, OneGesturePerPhase) {
    struct Case {
        const char* name;
        std::function<void(frmTextLoad&)> phase;
        int16_t snum;  // after the gesture
        uint8_t fadeMode;
        uint8_t titlePhase;
    };
    const std::vector<Case> cases = {
        {"game", [](frmTextLoad&) {}, 2, 0, 0},
        {"title waits", [](frmTextLoad& f) { f.TitlePhase = 3; }, 1, 2, 0},
        {"transition", [](frmTextLoad& f) { f.FadeMode = 12; }, 1, 12, 0},
        {"typing", [](frmTextLoad& f) { f.CharPos = 3; }, 1, 0, 0},
        {"opening", [](frmTextLoad& f) { f.Timer3.setEnabled(true); }, 1, 0, 0},
        {"choices on screen", [](frmTextLoad& f) { f.ChoiceWait = -1; }, 1, 0, 0},
        {"staff roll", [](frmTextLoad& f) { f.EndingPhase = 1; }, 1, 0, 0},
        {"staff roll finished", [](frmTextLoad& f) { f.EndingPhase = 2; }, 1, 2, 0},
    };
    const std::vector<std::pair<const char*, std::function<void(PlayerTest&)>>> gestures = {
        {"click on the scene view", [](PlayerTest& t) { t.click(kSceneView); }},
        {"click on the text window", [](PlayerTest& t) { t.click(kTextWindow); }},
        {"click on the background", [](PlayerTest& t) { t.click(kBackground); }},
        {"Enter", [](PlayerTest& t) { t.host().key(platform::KeyReturn); }},
        {"Space", [](PlayerTest& t) { t.host().key(platform::KeySpace); }},
    };
    for (const Case& c : cases)
        for (const auto& [gestureName, gesture] : gestures) {
            SCOPED_TRACE(std::string(c.name) + ", " + gestureName);
            restart();
            c.phase(f());
            gesture(*this);
            EXPECT_EQ(f().Snum, c.snum);
            EXPECT_EQ(f().FadeMode, c.fadeMode);
            EXPECT_EQ(f().TitlePhase, c.titlePhase);
        }
}

TEST_F(PlayerInput, ClickOnADisabledChoiceLabelReachesFormClick) {
    // Typed mode: through to the text window; instant mode: through to the instant-text label.
    for (bool instant : {false, true}) {
        SCOPED_TRACE(instant ? "instant" : "typed");
        restart();
        f().mnuTxtSpeed.checked = instant;
        f().NextScene();  // an empty record: the choices are disabled and empty
        ASSERT_FALSE(f().Label3.enabled());
        ASSERT_EQ(f().Label5.enabled(), instant);
        click(kChoice2);
        EXPECT_EQ(f().Snum, 3);
        // The marker, while it shows, forwards too.
        f().CharPos = -1;
        f().Label1.setVisible(true);
        host().click(600, 400);
        EXPECT_EQ(f().Snum, 4);
    }
}

TEST_F(PlayerInput, EnterDuringChoicesDoesNothingButEscStillSwitches) {
    choices(1, u"はい|YES", u"いいえ|NO", u"やめる|QUIT");
    f().NextScene();
    host().key(platform::KeyReturn);
    host().key(platform::KeySpace);
    EXPECT_EQ(f().Snum, 1);
    EXPECT_EQ(f().ChoiceWait, -1);
    EXPECT_EQ(f().Label2.caption(), u"はい");
    host().key(platform::KeyEscape);
    EXPECT_TRUE(f().mnuTxtSpeed.checked);
}

TEST_F(PlayerInput, KeysArrivingWhilePendingEventsRunAreDropped) {
    // Held Enter: the repeats queued behind the first press are dropped inside it.
    for (int k = 0; k < 5; ++k) host().postKey(platform::KeyReturn);
    host().key(platform::KeyReturn);
    EXPECT_EQ(f().Snum, 2);
    EXPECT_EQ(f().KeyBusy, 0);
    host().key(platform::KeyReturn);
    EXPECT_EQ(f().Snum, 3);
}

TEST_F(PlayerInput, ClickArrivingDuringAKeyRunsFirst) {
    text(2, u"一");
    host().postClick(kSceneView.x, kSceneView.y);
    host().key(platform::KeyReturn);
    // The click stepped record 1, the Enter stepped record 2 and started typing.
    EXPECT_EQ(f().Snum, 3);
    EXPECT_EQ(f().CharPos, 1);

    // Now the line is being typed: a click inside a key handler steps nothing, and nor does the key.
    host().postClick(kSceneView.x, kSceneView.y);
    host().key(platform::KeySpace);
    EXPECT_EQ(f().Snum, 3);
}

TEST_F(PlayerInput, OtherKeysOnlyProcessPendingEvents) {
    host().postClick(kSceneView.x, kSceneView.y);
    host().key('A');
    EXPECT_EQ(f().Snum, 2);
    host().key('A');
    EXPECT_EQ(f().Snum, 2);
    EXPECT_FALSE(f().mnuTxtSpeed.checked);
}

}  // namespace
