// The plan of one scene step, which the player's step carries out and the story tools read: the records it
// reads, what the record reached plays, and that NextScene ends where the plan says.

#include <gtest/gtest.h>

#include <functional>

#include "player/step_plan.h"
#include "player_fixture.h"

using namespace morvane;
using player_test::setChoices;
using player_test::setText;

namespace {

// Records 1 ... 9 of a small story; labels A (record 4), B (record 6) and END_HERE (record 8).
SceneTableArray storyTable() {
    // Each label sits on a record of its own, and a jump lands on the record after it: A leads to
    // record 5, B to 7 and END_HERE to 9. The numbers expected in the cases below rest on this.
    SceneTableArray t;
    t(4).Label = u"A";
    t(6).Label = u"B";
    t(8).Label = u"END_HERE";
    return t;
}

}  // namespace

// A step moves at most twice: first by the flag command of record 2, then by the GOTO of the
// record it stands on after that.
TEST(StepPlan, RecordsReadAndWhereTheStepEnds) {
    using M = StepPlan::Missing;
    struct Case {
        const char* name;
        std::function<void(SceneTableArray&)> setUp;  // the records; the step starts at record 2 with flag 12 on
        // afterFlag is where the step stands once the flag command is done, acted where it stands
        // after the GOTO too. With no jump both stay at 2.
        int afterFlag, acted;
        // Tells that a GOTO was in force, not that it landed: with a missing label it is still
        // true while acted does not move.
        bool gotoJumps;
        M missing;
        bool endFade;
        // This is acted + 1, except when choices wait; then it is acted itself, so the story stays
        // on that record.
        int next;
    } cases[] = {
        {"a plain record", [](SceneTableArray&) {}, 2, 2, false, M::NoLabelMissing, false, 3},
        {"a flag test that passes", [](SceneTableArray& t) { t(2).FlagOn = -1, t(2).Flag = u"12|on|a"; },
         5, 5, false, M::NoLabelMissing, false, 6},
        {"a flag test that fails", [](SceneTableArray& t) { t(2).FlagOn = -1, t(2).Flag = u"12|OFF|A"; },
         2, 2, false, M::NoLabelMissing, false, 3},
        {"the flag jump, then the GOTO of its target",
         [](SceneTableArray& t) {
             // Flag 12 is on, so the step goes from 2 to 5 (after A), and the GOTO there takes it
             // to 7 (after B); next is 8.
             t(2).FlagOn = -1, t(2).Flag = u"12|ON|A";
             t(5).GotoOn = -1, t(5).GotoLabel = u"B";
         },
         5, 7, true, M::NoLabelMissing, false, 8},
        {"a GOTO, whose target's own GOTO is not made",
         [](SceneTableArray& t) {
             // The one GOTO of the step is spent on going from 2 to 5, so the GOTO on record 5 is
             // left alone and next is 6, not 8.
             t(2).GotoOn = -1, t(2).GotoLabel = u"A";
             t(5).GotoOn = -1, t(5).GotoLabel = u"B";
         },
         2, 5, true, M::NoLabelMissing, false, 6},
        {"a flag jump to a label no record carries",
         [](SceneTableArray& t) {
             // The missing flag label stops the search for a target: the GOTO on the same record
             // names a label that exists, yet it is not followed and gotoJumps stays false.
             t(2).FlagOn = -1, t(2).Flag = u"12|ON|NOWHERE";
             t(2).GotoOn = -1, t(2).GotoLabel = u"A";
         },
         2, 2, false, M::FlagLabelMissing, false, 3},
        {"a GOTO to a label no record carries, after a flag jump",
         [](SceneTableArray& t) {
             // The flag jump already made is kept when the GOTO after it misses, so the story goes
             // on from 5 to 6 and not from 2 to 3.
             t(2).FlagOn = -1, t(2).Flag = u"12|ON|A";
             t(5).GotoOn = -1, t(5).GotoLabel = u"NOWHERE";
         },
         5, 5, true, M::GotoLabelMissing, false, 6},
        {"choices wait on the record reached",
         [](SceneTableArray& t) {
             t(2).GotoOn = -1, t(2).GotoLabel = u"A";
             setChoices(t(5), u"x|A", u"y|B", u"z|A");
         },
         2, 5, true, M::NoLabelMissing, false, 5},
        {"an end marker, and the step goes on", [](SceneTableArray& t) { t(2).EndOn = -1; }, 2, 2, false,
         M::NoLabelMissing, true, 3},
        {"the end marker of a jump's target is not seen",
         [](SceneTableArray& t) { t(2).GotoOn = -1, t(2).GotoLabel = u"END_HERE", t(9).EndOn = -1; }, 2, 9, true,
         M::NoLabelMissing, false, 10},
        {"a fade-out takes the place of the end fade", [](SceneTableArray& t) { t(2).EndOn = -1, t(2).Gcls = u"1"; },
         2, 2, false, M::NoLabelMissing, false, 3},
        {"clearing the view does not", [](SceneTableArray& t) { t(2).EndOn = -1, t(2).Gcls = u"0"; }, 2, 2, false,
         M::NoLabelMissing, true, 3},
        {"a missing label keeps the end fade",
         [](SceneTableArray& t) { t(2).EndOn = -1, t(2).GotoOn = -1, t(2).GotoLabel = u"NOWHERE", t(2).Gcls = u"2"; },
         2, 2, true, M::GotoLabelMissing, true, 3},
    };
    for (const Case& c : cases) {
        // setUp changes the records, so each case needs a fresh table.
        SceneTableArray table = storyTable();
        c.setUp(table);
        // Zero is off, so flag 12, set to -1 below, is the only one on.
        std::array<int16_t, 256> flags{};
        flags[12] = -1;
        const StepPlan plan = planStep(table, 2, flags);
        // The start stays 2 even when the step jumps. The checks do not stop the loop at a
        // failure, so the name tells which case went wrong.
        EXPECT_EQ(plan.start, 2) << c.name;
        EXPECT_EQ(plan.afterFlag, c.afterFlag) << c.name;
        EXPECT_EQ(plan.acted, c.acted) << c.name;
        EXPECT_EQ(plan.gotoJumps, c.gotoJumps) << c.name;
        EXPECT_EQ(plan.missing, c.missing) << c.name;
        EXPECT_EQ(plan.endFade, c.endFade) << c.name;
        EXPECT_EQ(plan.next, c.next) << c.name;
    }
}

TEST(StepPlan, WhatTheRecordPlays) {
    struct Case {
        const char* name;
        std::function<void(SceneRecord&)> setUp;
        bool choices;
        ScreenCommand screen;
        bool text, spon, gaan;
        // Zero stands for no music, which is also the result for a number that is not played, such
        // as 11.
        int music;
    } cases[] = {
        {"nothing", [](SceneRecord&) {}, false, ScreenCommand::None, false, false, false, 0},
        {"text", [](SceneRecord& r) { setText(r, u"あ"); }, false, ScreenCommand::None, true, false, false, 0},
        {"text under choices is not shown",
         [](SceneRecord& r) { setText(r, u"あ"), setChoices(r, u"a|A", u"", u""); }, true, ScreenCommand::None,
         false, false, false, 0},
        {"a lone empty SELECT offers nothing", [](SceneRecord& r) { setText(r, u"あ"), r.SelectOn = -1; }, false,
         ScreenCommand::None, true, false, false, 0},
        {"a fade-out ends the step before the text", [](SceneRecord& r) { setText(r, u"あ"), r.Gcls = u"1"; }, false,
         ScreenCommand::FadeOut, false, false, false, 0},
        {"GCLS 2.0 wipes in", [](SceneRecord& r) { r.Gcls = u"2.0"; }, false, ScreenCommand::WipeIn, false, false,
         false, 0},
        {"GCLS 3 is no command and the text shows", [](SceneRecord& r) { setText(r, u"あ"), r.Gcls = u"3"; }, false,
         ScreenCommand::Other, true, false, false, 0},
        {"GCLS that is no number", [](SceneRecord& r) { r.Gcls = u"x"; }, false, ScreenCommand::NotANumber, false,
         false, false, 0},
        {"WAVE 1 is a text comparison", [](SceneRecord& r) { r.WaveOn = -1, r.Wave = u"1"; }, false,
         ScreenCommand::None, false, true, false, 0},
        {"WAVE 01 plays neither", [](SceneRecord& r) { r.WaveOn = -1, r.Wave = u"01"; }, false, ScreenCommand::None,
         false, false, false, 0},
        {"WAVE 2.0 reads as 2", [](SceneRecord& r) { r.WaveOn = -1, r.Wave = u"2.0"; }, false, ScreenCommand::None,
         false, false, true, 0},
        {"WAVE without its switch", [](SceneRecord& r) { r.Wave = u"1"; }, false, ScreenCommand::None, false, false,
         false, 0},
        {"MIDI 5", [](SceneRecord& r) { r.MidiOn = -1, r.Midi = u"5"; }, false, ScreenCommand::None, false, false,
         false, 5},
        {"MIDI 11 plays nothing", [](SceneRecord& r) { r.MidiOn = -1, r.Midi = u"11"; }, false, ScreenCommand::None,
         false, false, false, 0},
    };
    for (const Case& c : cases) {
        SceneRecord r;
        c.setUp(r);
        const RecordPlay play = playOf(r);
        EXPECT_EQ(play.choices, c.choices) << c.name;
        EXPECT_EQ(play.screen, c.screen) << c.name;
        EXPECT_EQ(play.text, c.text) << c.name;
        EXPECT_EQ(play.spon, c.spon) << c.name;
        EXPECT_EQ(play.gaan, c.gaan) << c.name;
        EXPECT_EQ(play.music, c.music) << c.name;
    }
}

TEST(FlagCommand, ParsedOnceEvaluatedByAnyReader) {
    // A number in the second field, where other commands have ON or OFF, makes this a test of two
    // flags. The label is put into upper case.
    const FlagCommand both = parseFlagCommand(u"12|13|park");
    EXPECT_EQ(both.kind, FlagCommand::IfBoth);
    EXPECT_EQ(both.n, 12);
    EXPECT_EQ(both.m, 13);
    EXPECT_EQ(both.label, u"PARK");
    // Both flags are read in every case, as the player reads them.
    std::vector<int> read;
    // Flag 12 reads as off and 13 as on. The first alone settles the test, so a reader that
    // stopped early would leave only 12 in the list.
    auto reader = [&read](int k) {
        read.push_back(k);
        return int16_t(k == 13 ? -1 : 0);
    };
    EXPECT_EQ(both.evaluate(reader).kind, FlagAction::None);
    EXPECT_EQ(read, (std::vector<int>{12, 13}));
    // outcome takes the result of the test as given and reads no flags.
    EXPECT_EQ(both.outcome(true).kind, FlagAction::Jump);
    EXPECT_EQ(both.outcome(true).label, u"PARK");
    const FlagCommand set = parseFlagCommand(u"20|off");
    // With no label there is nothing to test; the command sets flag 20 to 0, and outcome is tried
    // with both arguments.
    EXPECT_FALSE(set.tests());
    EXPECT_EQ(set.outcome(true).kind, FlagAction::Set);
    EXPECT_EQ(set.outcome(false).value, 0);
}

// The player's step ends where its plan says, whatever the record does.
class StepPlanInPlayer : public player_test::PlayerTest {};

TEST_F(StepPlanInPlayer, NextSceneEndsWhereThePlanSays) {
    // The this-> is needed because the new name f already hides the member f() inside its own
    // initializer.
    auto& f = this->f();
    record(4).Label = u"A";
    record(6).Label = u"B";
    // From record 2 this chains to 5 and on to 7, where the text is, so the step should end at 8.
    record(2).FlagOn = -1, record(2).Flag = u"12|ON|A";
    record(5).GotoOn = -1, record(5).GotoLabel = u"B";
    text(7, u"七");
    record(8).GotoOn = -1, record(8).GotoLabel = u"NOWHERE";
    setChoices(record(9), u"x|A", u"y|B", u"z|A");
    // The choices keep the step on record 9 even with a fade-out beside them.
    record(9).Gcls = u"1";
    record(10).FlagOn = -1, record(10).Flag = u"12|ON|NOWHERE";
    record(11).EndOn = -1, record(11).Gcls = u"2";
    f.Flags[12] = -1;
    for (int start : {1, 2, 8, 9, 10, 11}) {
        f.Snum = int16_t(start);
        // The step before may have left typing, a fade or waiting choices behind, and the player
        // refuses to step during these, so all three are reset.
        f.CharPos = 0;
        f.FadeMode = kFadeIdle;
        f.ChoiceWait = 0;
        // The plan is made before NextScene runs, from the same table and flags the player is
        // about to use.
        const StepPlan plan = planStep(f.SceneTable, start, f.Flags);
        f.NextScene();
        EXPECT_EQ(f.Snum, plan.next) << "from record " << start;
        EXPECT_EQ(f.ChoiceWait == -1, plan.play.choices) << "from record " << start;
        // Comparing the two truth values also catches an end fade that was requested without being
        // planned.
        EXPECT_EQ(f.FadeMode == kEndFadeRequest, plan.endFade) << "from record " << start;
    }
}
