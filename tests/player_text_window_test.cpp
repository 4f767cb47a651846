// The text window: the typewriter's wrap rule, the marker, the mode switch, the choice clicks and the
// highlight.

#include "player_fixture.h"

using namespace player_test;
namespace {

using platform::rgb;

class PlayerTextWindow : public PlayerTest {};

std::u16string fullWidth(int n) { return std::u16string(size_t(n), u'あ'); }

// Any pixel of the back buffer's rectangle that is not the background.
bool inked(const platform::PictureBox& box, int x0, int y0, int x1, int y1) {
    const platform::Surface& s = box.backBuffer();
    for (int y = y0; y < std::min(y1, s.height()); ++y)
        for (int x = x0; x < std::min(x1, s.width()); ++x)
            if (s.at(x, y) != box.backColor()) return true;
    return false;
}

TEST_F(PlayerTextWindow, WrapsWhenTheCharacterReachesTheInnerEdge) {
    ASSERT_EQ(f().Picture1.ScaleWidth(), 604);
    struct Case {
        const char* name;
        double startX;    // where the print position stands when typing begins
        int onFirstLine;  // characters before the line break
    };
    // 24 pixels per full-width character: 25 fit in 604; a character ending exactly at 604 wraps (>=).
    for (Case c : {Case{"thirty characters", 0, 25}, Case{"the 25th ends exactly at the edge", 4, 24},
                   Case{"the 25th ends one pixel short", 3, 25}}) {
        SCOPED_TRACE(c.name);
        restart();
        text(1, fullWidth(30));
        f().NextScene();
        ASSERT_EQ(f().CharPos, 1);
        f().Picture1.CurrentX = c.startX;
        for (int k = 1; k <= 30; ++k) {
            f().Timer1_Timer();
            const bool wrapped = k > c.onFirstLine;
            EXPECT_EQ(f().Picture1.CurrentY, wrapped ? 24 : 0) << k;
            EXPECT_EQ(f().Picture1.CurrentX, wrapped ? 24 * (k - c.onFirstLine) : c.startX + 24 * k) << k;
        }
        // Nothing is left at the end of the first line by the measuring print of the wrapped character.
        EXPECT_FALSE(inked(f().Picture1, int(c.startX) + 24 * c.onFirstLine, 0, 604, 24));
        EXPECT_TRUE(inked(f().Picture1, 0, 24, 24, 48));
        EXPECT_EQ(f().Picture1.foreColor(), platform::SystemColor::ButtonText);
        f().Timer1_Timer();
        EXPECT_EQ(f().CharPos, -1);
        EXPECT_EQ(f().Picture1.CurrentX, 0);
        EXPECT_EQ(f().Picture1.CurrentY, 0);
        EXPECT_TRUE(inked(f().Picture1, 0, 0, 24, 24));  // the typed text stays
    }
}

TEST_F(PlayerTextWindow, LinesBelowTheWindowArePrintedOutOfSight) {
    text(1, fullWidth(25 * 7));
    f().NextScene();
    double lowest = 0;
    for (int guard = 0; f().CharPos >= 1 && guard < 1000; ++guard) {
        f().Timer1_Timer();
        lowest = std::max(lowest, f().Picture1.CurrentY);
    }
    EXPECT_EQ(f().CharPos, -1);
    EXPECT_EQ(lowest, 6 * 24);  // nothing scrolls: the seventh line starts at 144, below the 116 inner pixels
}

TEST_F(PlayerTextWindow, EmptyTextCompletesAtTheFirstTick) {
    text(1, u"");
    f().NextScene();
    EXPECT_EQ(f().CharPos, 1);
    f().Timer1_Timer();
    EXPECT_EQ(f().CharPos, -1);
}

// CharPos is an Integer; a text longer than 32767 characters is still typed to its end on the timer, with
// CharPos holding at 32767 ("typing") past that, and then the marker blinks.
TEST_F(PlayerTextWindow, TextLongerThanCharPosIsTypedToItsEnd) {
    constexpr int kLength = 40000;  // 1600 lines of 25 full-width characters
    text(1, fullWidth(kLength));
    f().NextScene();
    int ticks = 0;
    double lastX = 0, lastY = 0;
    int16_t highest = 0;
    while (f().CharPos >= 1 && ticks <= kLength + 10) {
        lastX = f().Picture1.CurrentX;
        lastY = f().Picture1.CurrentY;
        highest = std::max(highest, f().CharPos);
        if (ticks == 35000) {
            click(kTextWindow);  // still typing: the step refuses
            EXPECT_EQ(f().Snum, 2);
        }
        host().advance(5);
        ++ticks;
    }
    EXPECT_EQ(f().CharPos, -1);
    EXPECT_EQ(highest, 32767);
    EXPECT_EQ(ticks, kLength + 1);  // one character per tick, and the tick that completes the line
    // The last character is the 25th of line 1600.
    EXPECT_EQ(lastY, 24 * (kLength / 25 - 1));
    EXPECT_EQ(lastX, 24 * 25);
    host().advance(600);
    bool shown = false;
    for (int k = 0; k < 2; ++k, host().advance(300)) shown = shown || f().Label1.visible();
    EXPECT_TRUE(shown);
    click(kTextWindow);
    EXPECT_EQ(f().Snum, 3);
}

// Past 32767 characters the mode switch still types the text again from its first character.
TEST_F(PlayerTextWindow, TypewriterRestartsPastCharPosRange) {
    text(1, fullWidth(33000));
    f().NextScene();
    for (int k = 0; k < 32900; ++k) f().Timer1_Timer();
    ASSERT_EQ(f().CharPos, 32767);
    host().key(platform::KeyEscape);
    EXPECT_EQ(f().CharPos, 0);
    host().key(platform::KeyEscape);
    EXPECT_EQ(f().CharPos, 1);
    f().Timer1_Timer();
    EXPECT_EQ(f().CharPos, 2);
    EXPECT_EQ(f().Picture1.CurrentX, 24);
    EXPECT_EQ(f().Picture1.CurrentY, 0);
    typeAll();
    EXPECT_EQ(f().CharPos, -1);
}

TEST_F(PlayerTextWindow, MarkerBlinksOnlyOnACompletedLine) {
    f().CharPos = -1;
    f().Timer4_Timer();
    EXPECT_TRUE(f().Label1.visible());
    f().Timer4_Timer();
    EXPECT_FALSE(f().Label1.visible());
    f().Timer4_Timer();
    // Typing hides it at once, and so does the blink tick.
    text(1, u"一二");
    f().NextScene();
    f().Timer1_Timer();
    EXPECT_FALSE(f().Label1.visible());
    f().Label1.setVisible(true);
    f().Timer4_Timer();
    EXPECT_FALSE(f().Label1.visible());
    // Idle.
    f().CharPos = 0;
    f().Label1.setVisible(true);
    f().Timer4_Timer();
    EXPECT_FALSE(f().Label1.visible());
}

TEST_F(PlayerTextWindow, EscDuringTypingShowsTheWholeTextThenTypesItAgain) {
    text(1, u"吾輩は猫である");
    f().NextScene();
    for (int k = 0; k < 3; ++k) f().Timer1_Timer();
    host().key(platform::KeyEscape);
    EXPECT_TRUE(f().mnuTxtSpeed.checked);
    EXPECT_EQ(f().CharPos, 0);
    EXPECT_EQ(f().Label5.caption(), u"吾輩は猫である");
    EXPECT_TRUE(f().Label5.enabled());
    EXPECT_FALSE(inked(f().Picture1, 0, 0, 604, 116));

    host().key(platform::KeyEscape);
    EXPECT_FALSE(f().mnuTxtSpeed.checked);
    EXPECT_EQ(f().Label5.caption(), u"");
    EXPECT_FALSE(f().Label5.enabled());
    EXPECT_EQ(f().CharPos, 1);
    f().Timer1_Timer();
    EXPECT_EQ(f().Picture1.CurrentX, 24);  // from the first character, at 0,0
    typeAll();
    EXPECT_EQ(f().CharPos, -1);
}

TEST_F(PlayerTextWindow, EscWhileChoicesShow) {
    choices(1, u"はい|YES", u"いいえ|NO", u"やめる|QUIT");
    f().CharPos = -1;
    f().NextScene();
    host().key(platform::KeyEscape);  // to instant text
    EXPECT_EQ(f().CharPos, 0);
    EXPECT_EQ(f().Label5.caption(), u"");
    EXPECT_FALSE(f().Label5.enabled());  // the choices stay clickable
    EXPECT_EQ(f().Label2.caption(), u"はい");
    EXPECT_TRUE(f().Label2.enabled());
    host().key(platform::KeyEscape);  // back to typing: the marker blinks beside the choices
    EXPECT_EQ(f().CharPos, -1);
    f().Timer4_Timer();
    EXPECT_TRUE(f().Label1.visible());
    EXPECT_EQ(f().ChoiceWait, -1);
}

TEST_F(PlayerTextWindow, EscBeforeChoicesThatAreNotYetShown) {
    text(1, u"問い");
    choices(2, u"はい|YES", u"いいえ|NO", u"やめる|QUIT");
    f().NextScene();
    typeAll();
    ASSERT_EQ(f().Snum, 2);
    host().key(platform::KeyEscape);
    EXPECT_EQ(f().Label5.caption(), u"");
    EXPECT_FALSE(inked(f().Picture1, 0, 0, 604, 116));
    host().key(platform::KeyEscape);
    EXPECT_EQ(f().CharPos, -1);
    f().NextScene();
    EXPECT_EQ(f().Label2.caption(), u"はい");
}

class PlayerChoices : public PlayerTest {
public:
    void SetUp() override {
        choices(2, u"はい|YES", u"いいえ|NO", u"やめる|QUIT");
        record(4).Label = u"YES";
        text(5, u"はいの道");
        record(6).Label = u"NO";
        text(7, u"いいえの道");
        record(8).Label = u"QUIT";
        text(9, u"やめる道");
        f().Snum = 2;
        f().NextScene();
        ASSERT_EQ(f().ChoiceWait, -1);
    }
};

TEST_F(PlayerChoices, ClickJumpsToTheChoicesLabelAndSteps) {
    struct Case {
        Point where;
        int16_t snum;
    };
    for (Case c : {Case{kChoice1, 6}, Case{kChoice2, 8}, Case{kChoice3, 10}}) {
        restart();
        SetUp();
        click(c.where);
        EXPECT_EQ(f().Snum, c.snum);  // one step on the target record, none from Form_Click
        EXPECT_EQ(f().ChoiceWait, 0);
        EXPECT_EQ(f().CharPos, 1);
        EXPECT_EQ(f().Label2.caption(), u"");
        EXPECT_FALSE(f().Label2.enabled());
    }
}

TEST_F(PlayerChoices, ClickIgnoredWhileTheStepWouldRefuse) {
    f().FadeMode = 14;  // e.g. the choice record's own wipe-in
    click(kChoice2);
    EXPECT_EQ(f().Snum, 2);
    EXPECT_EQ(f().ChoiceWait, -1);
    EXPECT_EQ(f().Label3.caption(), u"いいえ");
    f().FadeMode = 0;
    click(kChoice2);
    EXPECT_EQ(f().Snum, 8);
}

TEST_F(PlayerChoices, ChoicesWithAScreenCommandJumpByTheirOwnLabels) {
    restart();
    choices(2, u"はい|YES", u"いいえ|NO", u"やめる|QUIT");
    record(2).Gcls = u"1";
    choices(3, u"x|WRONG", u"y|WRONG", u"z|WRONG");
    record(6).Label = u"NO";
    f().Snum = 2;
    f().NextScene();
    click(kChoice2);  // during the fade: ignored
    EXPECT_EQ(f().Snum, 2);
    f().FadeMode = 0;  // the fade has completed
    click(kChoice2);
    EXPECT_EQ(f().Snum, 8);
}

// A choice whose label no record carries: the jump is not made, that choice can no longer be chosen (its
// caption stays), the others still can; with none left the record counts as one without choices.
TEST_F(PlayerChoices, ChoiceToAMissingLabelIsWithdrawn) {
    restart();
    choices(2, u"はい|GONE", u"いいえ|NO", u"やめる|LOST");
    record(6).Label = u"NO";
    text(7, u"いいえの道");
    text(3, u"選択の後");
    f().Snum = 2;
    f().NextScene();

    testing::internal::CaptureStderr();
    click(kChoice1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"GONE\""), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(f().Snum, 2);
    EXPECT_EQ(f().ChoiceWait, -1);
    EXPECT_FALSE(f().Label2.enabled());
    EXPECT_EQ(f().Label2.caption(), u"はい");
    EXPECT_TRUE(f().Label3.enabled() && f().Label4.enabled());
    // Its place now lets the click through, and that does not step while choices show.
    click(kChoice1);
    host().key(platform::KeyReturn);
    EXPECT_EQ(f().Snum, 2);
    // Another choice still goes.
    click(kChoice2);
    EXPECT_EQ(f().Snum, 8);
    EXPECT_EQ(f().ChoiceWait, 0);

    // All of them missing: after the last one the choices go, and the next click steps the record after.
    restart();
    choices(2, u"はい|GONE", u"", u"やめる|LOST");  // a missing choice is not offered at all
    text(3, u"選択の後");
    f().Snum = 2;
    f().NextScene();
    testing::internal::CaptureStderr();
    click(kChoice1);
    EXPECT_EQ(f().ChoiceWait, -1);
    click(kChoice3);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(f().ChoiceWait, 0);
    EXPECT_EQ(f().Snum, 3);
    EXPECT_FALSE(f().Label2.enabled() || f().Label3.enabled() || f().Label4.enabled());
    EXPECT_EQ(f().Label2.caption(), u"");
    EXPECT_EQ(f().Label4.caption(), u"");
    click(kTextWindow);
    EXPECT_EQ(f().Snum, 4);
    EXPECT_EQ(f().CharPos, 1);
}

// A choice that jumps to a record whose own GOTO misses: that step ends at once, and the choices leave.
TEST_F(PlayerChoices, ChoiceLandingOnAMissingGotoTakesTheChoicesAway) {
    record(5).GotoOn = -1;
    record(5).GotoLabel = u"NOWHERE";
    testing::internal::CaptureStderr();
    click(kChoice1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(f().Snum, 6);
    EXPECT_EQ(f().ChoiceWait, 0);
    EXPECT_EQ(f().CharPos, 0);
    EXPECT_FALSE(f().Label2.enabled() || f().Label3.enabled() || f().Label4.enabled());
    EXPECT_EQ(f().Label2.caption(), u"");
    click(kTextWindow);  // record 6, which only carries the label NO
    EXPECT_EQ(f().Snum, 7);
    click(kTextWindow);
    EXPECT_EQ(f().Snum, 8);
    EXPECT_EQ(f().CharPos, 1);
}

TEST_F(PlayerChoices, HighlightFollowsTheMouseOnAllThreeLabels) {
    const platform::Pixel red = rgb(255, 0, 0), black = rgb(0, 0, 0);
    EXPECT_EQ(f().Label2.foreColor(), platform::SystemColor::WindowText);
    struct Case {
        Point where;
        platform::Pixel l2, l3, l4;
    };
    for (Case c : {Case{kChoice2, black, red, black}, Case{kChoice1, red, black, black}, Case{kChoice3, black, black, red},
                   Case{kSceneView, black, black, black}, Case{kChoice2, black, red, black},
                   Case{kTextWindow, black, black, black}, Case{kChoice3, black, black, red},
                   Case{kBackground, black, black, black}}) {
        move(c.where);
        EXPECT_EQ(f().Label2.foreColor(), c.l2);
        EXPECT_EQ(f().Label3.foreColor(), c.l3);
        EXPECT_EQ(f().Label4.foreColor(), c.l4);
    }
    // A clicked choice stays red on the next set of choices until the mouse moves.
    move(kChoice1);
    click(kChoice1);
    EXPECT_EQ(f().Label2.foreColor(), red);
}

}  // namespace
