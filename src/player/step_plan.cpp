#include "player/step_plan.h"

#include "player/choice_text.h"
#include "scenario/number_text.h"

namespace morvane {

ScreenCommand screenCommandOf(const SceneRecord& record) {
    if (record.Gcls.empty()) return ScreenCommand::None;
    const std::optional<int16_t> v = toInteger(record.Gcls);
    if (!v) return ScreenCommand::NotANumber;
    switch (*v) {
    case 0: return ScreenCommand::Clear;
    case 1: return ScreenCommand::FadeOut;
    case 2: return ScreenCommand::WipeIn;
    default: return ScreenCommand::Other;
    }
}

SpritePlace spritePlace(std::u16string_view chr) {
    // The name stands where a choice has its caption, the x where it has its target.
    ChoiceParts parts = splitAtBar(chr);
    return {std::move(parts.caption), parts.hasBar ? toInteger(parts.target) : std::optional<int16_t>(0)};
}

RecordPlay playOf(const SceneRecord& record) {
    RecordPlay play;
    play.choices = offersChoices(record);
    play.screen = screenCommandOf(record);
    play.text = record.TextOn == -1 && !play.choices && !endsStep(play.screen);
    if (record.WaveOn == -1) {
        // A text comparison, then a separate numeric one; a text that is no number compares equal to nothing.
        play.spon = record.Wave == u"1";
        play.gaan = readDecimal(record.Wave) == 2.0;
    }
    if (record.MidiOn == -1) {
        for (int n = 2; n <= 10; ++n)
            if (readDecimal(record.Midi) == double(n)) play.music = n;
    }
    return play;
}

StepPlan planStep(const SceneTableArray& table, int start, const std::optional<FlagAction>& flag) {
    StepPlan plan;
    plan.start = start;
    plan.endMarker = table(start).EndOn == -1;
    plan.flag = flag;
    plan.afterFlag = start;
    // Every test reads the record at Snum afresh: a jump moves the rest of the step to its target.
    auto missing = [&](StepPlan::Missing which, int jumper) {
        plan.missing = which;
        plan.acted = jumper;
        plan.endFade = plan.endMarker;
        plan.next = jumper + 1;
        return plan;
    };
    if (flag && flag->kind == FlagAction::Jump) {
        const int target = labelTarget(table, flag->label);
        if (target < 0) return missing(StepPlan::FlagLabelMissing, start);
        plan.afterFlag = target;
    }
    plan.acted = plan.afterFlag;
    plan.gotoJumps = table(plan.afterFlag).GotoOn == -1;
    if (plan.gotoJumps) {
        const int target = labelTarget(table, table(plan.afterFlag).GotoLabel);
        if (target < 0) return missing(StepPlan::GotoLabelMissing, plan.afterFlag);
        plan.acted = target;
    }
    plan.play = playOf(table(plan.acted));
    // A fade-out or a wipe-in takes the place of the end fade.
    plan.endFade = plan.endMarker && plan.play.screen != ScreenCommand::FadeOut && plan.play.screen != ScreenCommand::WipeIn;
    plan.next = plan.play.choices ? plan.acted : plan.acted + 1;
    return plan;
}

StepPlan planStep(const SceneTableArray& table, int start, const std::array<int16_t, 256>& flags) {
    const SceneRecord& record = table(start);
    if (record.FlagOn != -1) return planStep(table, start, std::nullopt);
    return planStep(table, start, parseFlagCommand(record.Flag).evaluate(flags));
}

}  // namespace morvane
