#pragma once
// One scene step, planned from the table and the flags before any of it is done: the records it reads and
// what it does there. NextScene carries the plan out in its order of events (end marker, flag command, jump,
// choices, screen command, text, pictures, sprite, sound, music, advance); the story tools (endings, graph,
// check, po-extract) read the same plan, so a change of the step is made here once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scenario/flag_command.h"
#include "scenario/scene_record.h"

namespace morvane {

// A record's screen command (GCLS). Clear, FadeOut and WipeIn (0, 1, 2) end the step before its text.
enum class ScreenCommand { None, NotANumber, Clear, FadeOut, WipeIn, Other };
ScreenCommand screenCommandOf(const SceneRecord& record);
constexpr bool endsStep(ScreenCommand command) {
    return command == ScreenCommand::Clear || command == ScreenCommand::FadeOut || command == ScreenCommand::WipeIn;
}

// Where a sprite command puts its sprite: "name" at x 0, or "name|x"; no x when it is no number.
struct SpritePlace {
    std::u16string name;
    std::optional<int16_t> x;
};
SpritePlace spritePlace(std::u16string_view chr);

// What the record a step reaches plays, once the jumps are made.
struct RecordPlay {
    bool choices = false;  // it puts choices up (offersChoices)
    ScreenCommand screen = ScreenCommand::None;
    bool text = false;     // its text is shown: TEXT, no choices up, and no screen command ends the step first
    bool spon = false;     // the sound effects it issues: WAVE is the text "1" / reads as 2
    bool gaan = false;
    int music = 0;         // the music it issues, 2 ... 10 (MIDI read as that number); 0 none
};
RecordPlay playOf(const SceneRecord& record);

struct StepPlan {
    int start = 0;           // Snum when the step begins
    bool endMarker = false;  // the start record's END: the text window goes and the end fade is requested
    // The start record's FLAG command carried out on the flags as they are when the step begins.
    std::optional<FlagAction> flag;
    int afterFlag = 0;       // Snum after the flag command: its jump's target, else start
    bool gotoJumps = false;  // the record at afterFlag has a GOTO; it is made from there
    // Mended (in the player): a jump to a label that no record carries is not made; the step ends on the
    // record that jumps (start for the flag command, afterFlag for GOTO) and goes one past it.
    enum Missing { NoLabelMissing, FlagLabelMissing, GotoLabelMissing } missing = NoLabelMissing;
    int acted = 0;           // the record whose choices ... music play, or the one that jumps when its label is missing
    RecordPlay play;         // what acted plays; nothing when a label is missing
    bool endFade = false;    // the end fade follows: the end marker, unless a fade-out or wipe-in of acted replaces it
    int next = 0;            // Snum after the step: acted while its choices wait, else acted + 1
};

// The plan of the step from start; flag is what the start record's FLAG command does with the flags (none
// when the record has no FLAG command).
StepPlan planStep(const SceneTableArray& table, int start, const std::optional<FlagAction>& flag);

// The same with the start record's FLAG command read here and evaluated on the flags.
StepPlan planStep(const SceneTableArray& table, int start, const std::array<int16_t, 256>& flags);

}  // namespace morvane
