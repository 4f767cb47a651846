// The scene step: which record each command acts on, the conversions, and the cases the scenario leaves
// open (choices without a bar, values that are no number, running past the table).

#include <algorithm>
#include <functional>

#include "player/choice_text.h"
#include "player_fixture.h"

using namespace player_test;
namespace {

using Log = std::vector<std::string>;

// One row of the table: prepare a fresh game, make one step, look at the result. The log handed to
// check holds the media commands of that step alone.
struct StepCase {
    const char* name;
    std::function<void(PlayerTest&, frmTextLoad&)> setUp;  // the scenario, and Snum when it is not 1
    std::function<void(frmTextLoad&, const Log&)> check;   // after one NextScene
};

class PlayerSceneStep : public PlayerTest {};

// The two sounds are told apart by their full play command, as sent() compares whole strings. WAVE
// 1 leads to this one and WAVE 2 to the next.
bool playsSpon(const Log& log) { return sent(log, "play SPON from 1 to 500"); }
bool playsGaan(const Log& log) { return sent(log, "play ga-n from 1 to 5000"); }
// Finds which of the tracks 1 to 11 the log starts. A second hit turns the result into -1, and it
// stays there because -1 counts as true: tracks 5 and 7 give 5, then -1. No hit gives 0.
int musicPlayed(const Log& log) {
    int track = 0;
    for (int n = 1; n <= 11; ++n)
        if (sent(log, "play " + std::to_string(n))) track = track ? -1 : n;
    return track;  // -1: more than one
}

// The cases mostly start at record 3 when they test a single command, because a step on record 1
// also resets the scene picture and could hide the effect of that command.
TEST_F(PlayerSceneStep, EachCommandOnTheRightRecord) {
    const std::vector<StepCase> cases = {
        {"three choices",
         [](PlayerTest& t, frmTextLoad&) {
             // A choice is written as caption, bar, target label. The step shows the caption and
             // stores the target in the record.
             t.choices(1, u"はい|YES", u"いいえ|NO", u"やめる|QUIT");
         },
         [](frmTextLoad& f, const Log&) {
             EXPECT_EQ(f.Label2.caption(), u"はい");
             EXPECT_EQ(f.Label3.caption(), u"いいえ");
             EXPECT_EQ(f.Label4.caption(), u"やめる");
             EXPECT_EQ(f.SceneTable(1).Select1Label, u"YES");
             EXPECT_EQ(f.SceneTable(1).Select2Label, u"NO");
             EXPECT_EQ(f.SceneTable(1).Select3Label, u"QUIT");
             EXPECT_TRUE(f.Label2.enabled() && f.Label3.enabled() && f.Label4.enabled());
             EXPECT_FALSE(f.Label5.enabled());
             EXPECT_EQ(f.ChoiceWait, -1);
             // Snum does not advance while choices wait: the record stays current until one of
             // them is picked.
             EXPECT_EQ(f.Snum, 1);
         }},
        {"a further bar stays in the target",
         [](PlayerTest& t, frmTextLoad&) { t.choices(1, u"A|B|C", u"D|E", u"F|G"); },
         [](frmTextLoad& f, const Log&) {
             EXPECT_EQ(f.Label2.caption(), u"A");
             EXPECT_EQ(f.SceneTable(1).Select1Label, u"B|C");
         }},
        {"a choice without a bar, and a missing one",
         [](PlayerTest& t, frmTextLoad&) { t.choices(1, u"はい", u"いいえ|NO", u""); },
         [](frmTextLoad& f, const Log&) {
             EXPECT_EQ(f.Label2.caption(), u"はい");
             EXPECT_EQ(f.SceneTable(1).Select1Label, u"");
             // Without a bar the whole text is the caption and the target is empty, yet the choice
             // can still be clicked. What disables a choice is having no text at all.
             EXPECT_TRUE(f.Label2.enabled());
             EXPECT_EQ(f.Label4.caption(), u"");
             EXPECT_FALSE(f.Label4.enabled());  // not offered
             EXPECT_EQ(f.ChoiceWait, -1);
         }},
        {"only a text line",
         [](PlayerTest& t, frmTextLoad& f) {
             t.text(1, u"こんにちは");
             // Leftovers of an earlier choice, so that the check can tell a label that was cleared
             // from one that was never set.
             f.Label2.setCaption(u"old");
             f.Label2.setEnabled(true);
         },
         [](frmTextLoad& f, const Log&) {
             // CharPos 1 means that the line has begun to be typed. Snum already points to the
             // next record by then.
             EXPECT_EQ(f.CharPos, 1);
             EXPECT_EQ(f.Snum, 2);
             EXPECT_EQ(f.Label2.caption(), u"");
             EXPECT_FALSE(f.Label2.enabled());
             EXPECT_EQ(f.Label5.caption(), u"");
         }},
        {"only a text line, instant mode",
         [](PlayerTest& t, frmTextLoad& f) {
             t.text(1, u"こんにちは");
             f.mnuTxtSpeed.checked = true;
         },
         [](frmTextLoad& f, const Log&) {
             // In instant mode nothing is typed: CharPos stays 0 and the whole line goes to
             // Label5, which is enabled so that it can take clicks.
             EXPECT_EQ(f.CharPos, 0);
             EXPECT_EQ(f.Label5.caption(), u"こんにちは");
             EXPECT_TRUE(f.Label5.enabled());
             EXPECT_EQ(f.Snum, 2);
         }},
        {"an empty record still clears and advances",
         [](PlayerTest&, frmTextLoad& f) {
             // Stale values in three places the step has to reset even though the record asks for
             // nothing.
             f.Label5.setCaption(u"old");
             f.Picture1.CurrentX = 100;
             f.ChoiceWait = -1;
         },
         [](frmTextLoad& f, const Log& log) {
             EXPECT_EQ(f.Label5.caption(), u"");
             EXPECT_EQ(f.Picture1.CurrentX, 0);
             EXPECT_EQ(f.ChoiceWait, 0);
             EXPECT_EQ(f.Snum, 2);
             EXPECT_TRUE(log.empty());
         }},
        {"GCLS 1 with text, picture and sound: only the fade",
         [](PlayerTest& t, frmTextLoad& f) {
             t.writePicture("bg.quv", 4, 4, platform::rgb(0, 0, 255));
             t.text(3, u"見えない");
             SceneRecord& r = f.SceneTable(3);
             // The record also asks for text, a picture and a sound, so anything played beyond the
             // fade would show up in the checks.
             r.Gcls = u"1";
             r.Grp = u"bg.quv";
             r.WaveOn = -1;
             r.Wave = u"1";
             f.Snum = 3;
         },
         [](frmTextLoad& f, const Log& log) {
             // GCLS 1 starts the fade as FadeMode 2. The rest of the record is skipped, but Snum
             // still moves on.
             EXPECT_EQ(f.FadeMode, 2);
             EXPECT_EQ(f.Snum, 4);
             EXPECT_EQ(f.CharPos, 0);
             EXPECT_EQ(f.MainPicture.picture(), nullptr);
             EXPECT_TRUE(log.empty());
         }},
        {"GCLS 0 takes the picture away",
         [](PlayerTest& t, frmTextLoad& f) {
             t.writePicture("bg.quv", 4, 4, platform::rgb(0, 0, 255));
             f.MainPicture.LoadPicture(u"bg.quv");
             f.SceneTable(3).Gcls = u"0";
             f.Snum = 3;
         },
         [](frmTextLoad& f, const Log&) {
             EXPECT_EQ(f.MainPicture.picture(), nullptr);
             EXPECT_EQ(f.FadeMode, 0);
             EXPECT_EQ(f.Snum, 4);
         }},
        {"end marker with GCLS 2: the wipe-in, not the end fade",
         [](PlayerTest& t, frmTextLoad& f) {
             t.writePicture("bg.quv", 4, 4, platform::rgb(0, 0, 255));
             SceneRecord& r = f.SceneTable(3);
             // The end marker and GCLS 2 compete on one record, and the screen command wins.
             r.EndOn = -1;
             r.Gcls = u"2";
             r.Grp = u"bg.quv";
             f.Snum = 3;
         },
         [](frmTextLoad& f, const Log&) {
             EXPECT_EQ(f.FadeMode, 4);
             EXPECT_FALSE(f.Picture1.visible());
             EXPECT_FALSE(f.Label5.visible());
             // During the wipe-in the new picture is held in Master. The pixel confirms that it is
             // the blue file and not some earlier picture.
             ASSERT_NE(f.Master.picture(), nullptr);
             EXPECT_EQ(f.Master.picture()->at(0, 0), platform::rgb(0, 0, 255));
             EXPECT_EQ(f.Snum, 4);
         }},
        {"GCLS that is no number: no screen command",
         [](PlayerTest& t, frmTextLoad& f) {
             t.text(3, u"続く");
             f.SceneTable(3).Gcls = u"x";
             f.Snum = 3;
         },
         [](frmTextLoad& f, const Log&) {
             EXPECT_EQ(f.FadeMode, 0);
             // A value that cannot be converted counts as no command, so the text of the record is
             // played as usual.
             EXPECT_EQ(f.CharPos, 1);
             EXPECT_EQ(f.Snum, 4);
         }},
        {"GCLS 1.5 rounds half to even, to 2",
         [](PlayerTest&, frmTextLoad& f) {
             // Rounded, 1.5 becomes 2 and gives FadeMode 4, the same as GCLS 2. Cutting off the
             // fraction would give 1 and FadeMode 2.
             f.SceneTable(3).Gcls = u"1.5";
             f.Snum = 3;
         },
         [](frmTextLoad& f, const Log&) { EXPECT_EQ(f.FadeMode, 4); }},
        {"GOTO to a label on record 7 acts on record 8",
         [](PlayerTest& t, frmTextLoad& f) {
             // The jump is made before the sound of this record: it carries WAVE 2 and the target
             // WAVE 1, so the log shows which record was played.
             SceneRecord& from = f.SceneTable(3);
             from.GotoOn = -1;
             from.GotoLabel = u"L";
             from.WaveOn = -1;
             from.Wave = u"2";
             f.SceneTable(7).Label = u"L";
             t.text(8, u"八");
             f.SceneTable(8).WaveOn = -1;
             f.SceneTable(8).Wave = u"1";
             f.Snum = 3;
         },
         [](frmTextLoad& f, const Log& log) {
             // The label is on record 7, the step acts on record 8, and Snum ends one past that,
             // at 9, all within a single NextScene.
             EXPECT_EQ(f.Snum, 9);
             EXPECT_EQ(f.CharPos, 1);
             EXPECT_TRUE(playsSpon(log));
             EXPECT_FALSE(playsGaan(log));
         }},
        {"first step without GRP clears the scene view and Master",
         [](PlayerTest& t, frmTextLoad& f) {
             // Both pictures are loaded beforehand, so null afterwards means that the step removed
             // them.
             t.writePicture("bg.quv", 4, 4, platform::rgb(0, 0, 255));
             f.MainPicture.LoadPicture(u"bg.quv");
             f.Master.LoadPicture(u"bg.quv");
         },
         [](frmTextLoad& f, const Log&) {
             EXPECT_EQ(f.MainPicture.picture(), nullptr);
             EXPECT_EQ(f.Master.picture(), nullptr);
         }},
        {"first step with GRP gives Master the same picture",
         [](PlayerTest& t, frmTextLoad& f) {
             t.writePicture("bg.quv", 4, 4, platform::rgb(0, 0, 255));
             f.SceneTable(1).Grp = u"bg.quv";
         },
         [](frmTextLoad& f, const Log&) {
             ASSERT_NE(f.MainPicture.picture(), nullptr);
             // Compares the picture objects and not their pixels: the two controls have to share
             // one picture.
             EXPECT_EQ(f.Master.picture(), f.MainPicture.picture());
         }},
        {"a later step without GRP keeps the picture",
         [](PlayerTest& t, frmTextLoad& f) {
             t.writePicture("bg.quv", 4, 4, platform::rgb(0, 0, 255));
             f.MainPicture.LoadPicture(u"bg.quv");
             // Record 2 is enough to avoid the clearing that belongs to the first step.
             f.Snum = 2;
         },
         [](frmTextLoad& f, const Log&) { EXPECT_NE(f.MainPicture.picture(), nullptr); }},
        {"text together with choices: the choices alone",
         [](PlayerTest& t, frmTextLoad& f) {
             // Record 1 has a line as well, so that text picked up from the record before would be
             // noticed.
             t.text(1, u"前の行");
             t.text(2, u"どうする？");
             t.choices(2, u"はい|YES", u"いいえ|NO", u"やめる|QUIT");
             f.Snum = 2;
         },
         [](frmTextLoad& f, const Log&) {
             EXPECT_EQ(f.CharPos, 0);  // the line of record 1 is not typed over the choices
             EXPECT_EQ(f.Label5.caption(), u"");
             EXPECT_EQ(f.ChoiceWait, -1);
             EXPECT_EQ(f.Snum, 2);
         }},
        {"choices with a screen command stay on their record",
         [](PlayerTest& t, frmTextLoad& f) {
             t.choices(2, u"はい|YES", u"いいえ|NO", u"やめる|QUIT");
             f.SceneTable(2).Gcls = u"1";
             f.Snum = 2;
         },
         [](frmTextLoad& f, const Log&) {
             // Unlike text, choices are not dropped by GCLS 1: the fade starts and the choices
             // wait at once, with Snum held on record 2.
             EXPECT_EQ(f.FadeMode, 2);
             EXPECT_EQ(f.ChoiceWait, -1);
             EXPECT_EQ(f.Snum, 2);
         }},
        {"the last record steps past the table once",
         [](PlayerTest&, frmTextLoad& f) { f.Snum = 1000; },
         [](frmTextLoad& f, const Log&) {
             // From 1001 a further step returns without touching anything. The caption set next
             // would be cleared by a step that went ahead, so it serves as the witness.
             EXPECT_EQ(f.Snum, 1001);
             f.Label5.setCaption(u"kept");
             f.NextScene();
             EXPECT_EQ(f.Snum, 1001);
             EXPECT_EQ(f.Label5.caption(), u"kept");
         }},
        {"a GOTO to a label nobody carries ends the step, and the story goes on",
         [](PlayerTest& t, frmTextLoad& f) {
             f.SceneTable(3).GotoOn = -1;
             f.SceneTable(3).GotoLabel = u"NOWHERE";
             t.text(4, u"続き");
             f.Snum = 3;
         },
         [](frmTextLoad& f, const Log&) {
             // A missed jump counts as a finished step: Snum goes from 3 to 4 and the next step
             // types the line of record 4.
             EXPECT_EQ(f.Snum, 4);
             f.NextScene();
             EXPECT_EQ(f.Snum, 5);
             EXPECT_EQ(f.CharPos, 1);
         }},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each row, since flags, labels, pictures and scene records would carry
        // over.
        restart();
        c.setUp(*this, f());
        // Reading the log also empties it, so commands from starting up and from setUp are not
        // mistaken for those of the step.
        media();
        f().NextScene();
        c.check(f(), media());
    }
}

// A jump whose label no record carries is not made: the step ends on the record that jumps, showing
// nothing more of it, and Snum goes one past that record.
TEST_F(PlayerSceneStep, JumpToAMissingLabelEndsTheStepOnItsRecord) {
    // The rows share one set of checks after the step and differ in setup and in the Snum they end
    // on.
    struct Case {
        const char* name;
        std::function<void(PlayerTest&, frmTextLoad&)> setUp;  // from Snum 3; record 7 carries the label L
        int16_t snum;                                          // after the step
    };
    // Everything a record could show, so that a step that goes on shows something.
    auto full = [](PlayerTest& t, int i) {
        t.text(i, u"見えないはず");
        t.record(i).WaveOn = -1;
        t.record(i).Wave = u"1";
        t.record(i).MidiOn = -1;
        t.record(i).Midi = u"5";
    };
    // The lambdas hold full by reference, which works because they are called within this test.
    const std::vector<Case> cases = {
        {"GOTO",
         [&](PlayerTest& t, frmTextLoad& f) {
             full(t, 3);
             f.SceneTable(3).GotoOn = -1;
             f.SceneTable(3).GotoLabel = u"NOWHERE";
         },
         4},
        {"FLAG jump: the record's GOTO is not made either",
         [&](PlayerTest& t, frmTextLoad& f) {
             full(t, 3);
             // -1 is the value of a flag that is on, so the condition "12|ON" holds and the jump
             // is attempted.
             f.Flags[12] = -1;
             f.SceneTable(3).FlagOn = -1;
             f.SceneTable(3).Flag = u"12|ON|NOWHERE";
             f.SceneTable(3).GotoOn = -1;
             // This GOTO could succeed: L leads to record 8, and the step would end with Snum 9.
             // Ending at 4 shows that a missed FLAG jump ends the step before GOTO is looked at.
             f.SceneTable(3).GotoLabel = u"L";
             full(t, 8);
         },
         4},
        {"FLAG jump that lands on a record whose GOTO misses",
         [&](PlayerTest& t, frmTextLoad& f) {
             // Two jumps in one step: the flag leads through the label on record 7 to record 8,
             // whose GOTO misses. The step ends on the record that failed, so Snum is 9 and not 4.
             f.Flags[12] = -1;
             f.SceneTable(3).FlagOn = -1;
             f.SceneTable(3).Flag = u"12|ON|L";
             full(t, 8);
             f.SceneTable(8).GotoOn = -1;
             f.SceneTable(8).GotoLabel = u"NOWHERE";
         },
         9},
        {"GOTO of a record with choices: no choices go up",
         [&](PlayerTest& t, frmTextLoad& f) {
             // These choices have a valid target and would hold Snum at 3 if they went up. The
             // missed GOTO comes first, so Snum becomes 4.
             t.choices(3, u"はい|L", u"いいえ|L", u"やめる|L");
             f.SceneTable(3).GotoOn = -1;
             f.SceneTable(3).GotoLabel = u"NOWHERE";
         },
         4},
        {"choices of the step before leave the screen",
         [&](PlayerTest&, frmTextLoad& f) {
             // State left by an earlier choice. The missed jump has to clear it, or the old choice
             // would stay clickable over the story.
             f.ChoiceWait = -1;
             f.Label3.setEnabled(true);
             f.Label3.setCaption(u"いいえ");
             f.SceneTable(3).GotoOn = -1;
             f.SceneTable(3).GotoLabel = u"NOWHERE";
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Set before setUp runs, since restart() has just replaced the table and several rows jump
        // to this label.
        record(7).Label = u"L";
        c.setUp(*this, f());
        // Gives the record after the failed one a line, so the click at the end has something to
        // type.
        text(c.snum, u"次の場面");
        f().Snum = 3;
        media();
        // What is captured has to be fetched before the checks, so that a failing check prints its
        // own message normally.
        testing::internal::CaptureStderr();
        f().NextScene();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(f().Snum, c.snum);
        EXPECT_EQ(f().CharPos, 0);
        // full() put a sound and a piece of music on the record, so an empty log shows that
        // neither was started.
        EXPECT_TRUE(media().empty());
        EXPECT_EQ(f().ChoiceWait, 0);
        EXPECT_FALSE(f().Label2.enabled() || f().Label3.enabled() || f().Label4.enabled());
        EXPECT_EQ(f().Label3.caption(), u"");
        // One line, naming the label.
        EXPECT_NE(err.find("\"NOWHERE\""), std::string::npos) << err;
        // Counts the line ends: a second warning for the same step would make it 2.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The next click goes on with the story.
        click(kTextWindow);
        EXPECT_EQ(f().Snum, c.snum + 1);
        EXPECT_EQ(f().CharPos, 1);
    }
}

// A choice record whose choices are all empty (a lone "SELECT1:" line) waited for ever for a click on no
// choice. It plays as a record without choices.
TEST_F(PlayerSceneStep, ChoiceRecordWithoutAnyChoicePlaysAsOneWithout) {
    // Parses a real script instead of filling the record by hand, to get the state a lone
    // "SELECT1:" leaves behind. "before" becomes record 1, the empty choice record 2 and "next"
    // record 3.
    game->dir.write("story.scn", [] {
        const std::string script = "*\nTEXT: before\n*\nSELECT1:\nTEXT: after\nWAVE: 1\n*\nTEXT: next\n*\n";
        return std::vector<uint8_t>(script.begin(), script.end());
    }());
    f().ParseScript(u"story.scn");
    // Confirms the premise: the record is marked as having choices although the first is empty.
    // Without this the rest of the test could pass for the wrong reason.
    ASSERT_EQ(record(2).SelectOn, -1);
    ASSERT_EQ(record(2).Select1, u"");

    click(kTextWindow);  // record 1
    typeAll();
    // Esc with the choice record next: it has nothing to offer, so the line before shows as usual.
    host().key(platform::KeyEscape);
    EXPECT_EQ(f().Label5.caption(), u"before");
    // Going back to typed mode starts the line again from its first character.
    host().key(platform::KeyEscape);
    EXPECT_EQ(f().CharPos, 1);
    // The line has to be finished first, because a click while it is being typed does not step.
    typeAll();

    media();
    testing::internal::CaptureStderr();
    click(kTextWindow);  // record 2
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f().ChoiceWait, 0);
    // The empty choice does not hold the story: Snum moves on to 3, and the text and the sound of
    // record 2 are played.
    EXPECT_EQ(f().Snum, 3);
    EXPECT_EQ(f().CharPos, 1);
    EXPECT_FALSE(f().Label2.enabled() || f().Label3.enabled() || f().Label4.enabled());
    EXPECT_TRUE(playsSpon(media()));
    EXPECT_NE(err.find("record 2"), std::string::npos) << err;
    // Equal first and last positions mean that the text occurs once. Counting line ends would not
    // do here, as other messages share the stream.
    EXPECT_EQ(err.find("record 2"), err.rfind("record 2")) << err;  // one line (the sound files are missing)
    typeAll();
    // After the last character CharPos goes to -1, the state in which the finished line waits for
    // the next click.
    EXPECT_EQ(f().CharPos, -1);

    // In instant mode, as any record without choices: its text in the instant label, which takes clicks.
    restart();
    f().mnuTxtSpeed.checked = true;
    record(1).SelectOn = -1;
    text(1, u"いま");
    // Captured and thrown away: the warning was checked above and would only clutter the test
    // output.
    testing::internal::CaptureStderr();
    f().NextScene();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(f().Label5.caption(), u"いま");
    EXPECT_TRUE(f().Label5.enabled());
    click(kChoice1);  // where a choice would be
    // The first step took Snum to 2. The choice labels are disabled, so the click goes through to
    // the instant label and makes the second step.
    EXPECT_EQ(f().Snum, 3);
}

// Three phases in which NextScene has to return at once. They are set one at a time, so each guard
// is tested without the help of the others.
TEST_F(PlayerSceneStep, GuardsChangeNothing) {
    const std::vector<std::pair<const char*, std::function<void(frmTextLoad&)>>> guards = {
        {"opening", [](frmTextLoad& f) { f.Timer3.setEnabled(true); }},
        {"typing", [](frmTextLoad& f) { f.CharPos = 1; }},
        {"transition", [](frmTextLoad& f) { f.FadeMode = 12; }},
    };
    for (const auto& [name, hold] : guards) {
        SCOPED_TRACE(name);
        restart();
        text(1, u"一");
        // A step that went ahead would reset this to 0 and empty Label5, so both give it away.
        f().ChoiceWait = -1;
        f().Label5.setCaption(u"kept");
        hold(f());
        // Read after hold(), because the typing row sets CharPos itself.
        const int16_t charPos = f().CharPos;
        f().NextScene();
        EXPECT_EQ(f().Snum, 1);
        EXPECT_EQ(f().ChoiceWait, -1);
        EXPECT_EQ(f().CharPos, charPos);
        EXPECT_EQ(f().Label5.caption(), u"kept");
    }
}

TEST_F(PlayerSceneStep, WaveAndMidiConversions) {
    struct Case {
        const char16_t* wave;
        bool spon, gaan;
    };
    // "2.0" plays as 2 does, so that value is compared as a number. "01" and " 1" equal 1 as
    // numbers but play nothing, so 1 has to match as written.
    for (Case c : {Case{u"1", true, false}, Case{u"2", false, true}, Case{u"2.0", false, true},
                   Case{u"01", false, false}, Case{u" 1", false, false}, Case{u"x", false, false}, Case{u"", false, false}}) {
        SCOPED_TRACE(platform::toUtf8(c.wave));
        // One game serves all the rows: Snum is set back to the same record and its field
        // overwritten. No row has text, so CharPos stays 0 and no step is blocked by typing.
        f().Snum = 2;
        record(2).WaveOn = -1;
        record(2).Wave = c.wave;
        media();
        f().NextScene();
        const Log log = media();
        EXPECT_EQ(playsSpon(log), c.spon);
        EXPECT_EQ(playsGaan(log), c.gaan);
    }
    struct MidiCase {
        const char16_t* midi;
        int track;  // 0: no music change
    };
    // The wave of the last row above is still on record 2. It is the empty one, which plays
    // nothing; with "1" or "2" left there, the checks for an empty log below would fail.
    for (MidiCase c : {MidiCase{u"1", 0}, MidiCase{u"5", 5}, MidiCase{u"11", 0}, MidiCase{u"2", 2}, MidiCase{u"10", 10},
                       MidiCase{u"5.0", 5}, MidiCase{u"5.5", 0}, MidiCase{u"abc", 0}}) {
        SCOPED_TRACE(platform::toUtf8(c.midi));
        f().Snum = 2;
        record(2).MidiOn = -1;
        record(2).Midi = c.midi;
        media();
        f().NextScene();
        const Log log = media();
        EXPECT_EQ(musicPlayed(log), c.track);
        // Stricter than finding no track: a value without music must not send a stop or any other
        // command either.
        if (c.track == 0) {
            EXPECT_TRUE(log.empty());
        }
    }
}

// The sprite: its pair is a red square on white (AND-image) over black (OR-image), drawn on a white view.
TEST_F(PlayerSceneStep, SpriteGoesToItsX) {
    const platform::Pixel white = platform::rgb(255, 255, 255), red = platform::rgb(255, 0, 0);
    writePicture("white.quv", 400, 280, white);
    // The name before the bar in CHR selects the pair: GIRL draws from girl.quv and mgirl.quv.
    // Both are 10 by 10, which fixes the pixels probed below.
    writePicture("girl.quv", 10, 10, red);
    writePicture("mgirl.quv", 10, 10, platform::rgb(0, 0, 0));
    struct Case {
        const char16_t* chr;
        int left;  // -1: nothing drawn, and one line on standard error that names the CHR
    };
    // No bar means x 0, 40.5 rounds half to even and gives 40, and spaces around the number are
    // accepted. An empty or non-numeric x, a second bar, or a value outside 16 bits draws nothing.
    for (Case c : {Case{u"GIRL|120", 120}, Case{u"GIRL", 0}, Case{u"GIRL|40.5", 40}, Case{u"GIRL| 60 ", 60},
                   Case{u"GIRL|99999", -1}, Case{u"GIRL|abc", -1}, Case{u"GIRL|", -1}, Case{u"GIRL|1|2", -1}}) {
        SCOPED_TRACE(platform::toUtf8(c.chr));
        f().Snum = 2;
        // Loading the white picture again in each round also wipes the sprite of the round before,
        // so the rows do not affect each other.
        record(2).Grp = u"white.quv";
        record(2).ChrOn = -1;
        record(2).Chr = c.chr;
        testing::internal::CaptureStderr();
        f().NextScene();
        const std::string err = testing::internal::GetCapturedStderr();
        const platform::Surface& view = f().MainPicture.backBuffer();
        if (c.left < 0) {
            // The two places a wrong fallback would most likely show: x 0, used when there is no
            // bar, and x 120, where the first row drew.
            EXPECT_EQ(view.at(0, 0), white);
            EXPECT_EQ(view.at(120, 0), white);
            EXPECT_EQ(err, "morvane: record 2: the sprite x in CHR \"" + platform::toUtf8(c.chr) +
                               "\" is not a number from -32768 to 32767; no sprite drawn\n");
            continue;
        }
        EXPECT_EQ(err, "");
        // At x 0 there is no column to the left, and reading -1 would be outside the surface.
        if (c.left > 0) {
            EXPECT_EQ(view.at(c.left - 1, 0), white);
        }
        EXPECT_EQ(view.at(c.left, 0), red);
        // With a width of 10 from x 120 the sprite covers 120 to 129, so this is its last pixel
        // and the next check looks at 130, the first one outside.
        EXPECT_EQ(view.at(c.left + 9, 9), red);
        EXPECT_EQ(view.at(c.left + 10, 0), white);
        EXPECT_EQ(view.at(c.left, 10), white);
    }
}

TEST_F(PlayerSceneStep, SpriteClearingComesBeforeTheNewSprite) {
    const platform::Pixel white = platform::rgb(255, 255, 255), red = platform::rgb(255, 0, 0);
    writePicture("white.quv", 400, 280, white);
    writePicture("girl.quv", 10, 10, red);
    writePicture("mgirl.quv", 10, 10, platform::rgb(0, 0, 0));
    record(2).Grp = u"white.quv";
    record(2).ChrOn = -1;
    record(2).Chr = u"GIRL|0";
    // One record asks for the old sprite to go and a new one to come. It has no GRP, so the white
    // background has to survive from record 2.
    record(3).ChrGclsOn = -1;
    record(3).ChrOn = -1;
    record(3).Chr = u"GIRL|50";
    f().Snum = 2;
    f().NextScene();
    f().NextScene();
    // White at 0 shows that the old sprite was erased down to the background. Red at 50 shows the
    // order: clearing after drawing would have taken the new sprite as well.
    EXPECT_EQ(f().MainPicture.backBuffer().at(0, 0), white);
    EXPECT_EQ(f().MainPicture.backBuffer().at(50, 0), red);
}

// The target keeps any further bars, so "A|B|C" gives "A" and "B|C". hasBar is needed because a
// trailing bar and no bar both leave the target empty.
TEST(PlayerChoiceText, SplitsAtTheFirstBar) {
    struct Case {
        const char16_t *choice, *caption, *target;
        bool hasBar;
    };
    for (Case c : {Case{u"はい|YES", u"はい", u"YES", true}, Case{u"A|B|C", u"A", u"B|C", true},
                   Case{u"はい|", u"はい", u"", true}, Case{u"|X", u"", u"X", true}, Case{u"はい", u"はい", u"", false},
                   Case{u"", u"", u"", false}}) {
        SCOPED_TRACE(platform::toUtf8(c.choice));
        morvane::ChoiceParts parts = morvane::splitAtBar(c.choice);
        EXPECT_EQ(parts.caption, c.caption);
        EXPECT_EQ(parts.target, c.target);
        EXPECT_EQ(parts.hasBar, c.hasBar);
    }
}

}  // namespace
