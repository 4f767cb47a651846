/*
 * Turns a cue into the ordered list of command strings that play or stop it; nothing is sent from
 * here. Scene music has its own table, picked by track number, and the other cues share one table
 * of steps. Both paths add the program folder to the open commands only and copy the rest
 * unchanged. The order within a list matters, since an alias must be opened before it can be
 * played.
 */
#include "sound/cue_table.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace morvane::sound {
namespace {

// An open step carries the tail that follows the program folder; any other step is the whole command.
struct Step {
    bool open;
    std::u16string_view text;
};

struct CueRow {
    Cue cue;
    // Refers to an array it does not own; the braces in kCues give that array the table's static
    // lifetime.
    std::initializer_list<Step> steps;
};

const CueRow kCues[] = {
    {Cue::LogoMusic, {{true, u"\\bgm09.hmx type sequencer alias LOGO"}, {false, u"play LOGO"}}},
    {Cue::OpeningMusic,
     {{false, u"close LOGO"}, {true, u"\\bgm01.hmx type sequencer alias OPENING"}, {false, u"play OPENING"}}},
    {Cue::StopOpening, {{false, u"close OPENING"}}},
    {Cue::EndingMusic,
     {{false, u"close all"}, {true, u"\\bgm08.hmx type sequencer alias END"}, {false, u"play END"}}},
    {Cue::StopEnding, {{false, u"close END"}}},
    {Cue::SoundSpon, {{true, u"\\spon.wav type WAVEAUDIO alias SPON"}, {false, u"play SPON from 1 to 500"}}},
    {Cue::SoundGaan, {{true, u"\\ga-n.wav type WAVEAUDIO alias ga-n"}, {false, u"play ga-n from 1 to 5000"}}},
    {Cue::CloseAllSound, {{false, u"close all"}}},
};

// SceneMusic(n): these closes (n among them, so the track starts from a closed state), then its row.
constexpr std::array<std::u16string_view, 11> kSceneCloses = {
    u"close 10", u"close 9", u"close 8", u"close 7", u"close 6", u"close 5",
    u"close 4",  u"close 3", u"close 2", u"close END", u"close 1",
};

struct TrackRow {
    int16_t n;
    std::u16string_view openTail;
    std::u16string_view play;
};

// Each alias is the track number itself, which is what lets the numbered closes above match.
constexpr TrackRow kSceneTracks[] = {
    {2, u"\\bgm02.hmx type sequencer alias 2", u"play 2"},
    {3, u"\\bgm03.hmx type sequencer alias 3", u"play 3"},
    {4, u"\\bgm04.hmx type sequencer alias 4", u"play 4"},
    {5, u"\\bgm05.hmx type sequencer alias 5", u"play 5"},
    {6, u"\\bgm06.hmx type sequencer alias 6", u"play 6"},
    {7, u"\\bgm07.hmx type sequencer alias 7", u"play 7"},
    {8, u"\\bgm08.hmx type sequencer alias 8", u"play 8"},
    {9, u"\\bgm09.hmx type sequencer alias 9", u"play 9"},
    {10, u"\\bgm10.hmx type sequencer alias 10", u"play 10"},
};

// The tail brings its own backslash, so a folder C:\game gives "open C:\game\bgm02.hmx type
// sequencer alias 2".
std::u16string openCommand(const std::u16string& programFolder, std::u16string_view tail) {
    std::u16string command = u"open ";
    command += programFolder;
    command += tail;
    return command;
}

}  // namespace

std::vector<std::u16string> cueCommands(Cue cue, const std::u16string& programFolder, int16_t n) {
    std::vector<std::u16string> commands;
    if (cue == Cue::SceneMusic) {
        for (const TrackRow& row : kSceneTracks) {
            if (row.n != n) continue;
            // The closes sit behind the match: track 4 gives 11 closes, an open and a play, while
            // track 1 gives an empty list and leaves the playing music alone.
            for (auto close : kSceneCloses) commands.emplace_back(close);
            commands.push_back(openCommand(programFolder, row.openTail));
            commands.emplace_back(row.play);
        }
        return commands;
    }
    // The scan does not stop at a match, so a second row for the same cue would add its commands
    // to the first's.
    for (const CueRow& row : kCues) {
        if (row.cue != cue) continue;
        for (const Step& step : row.steps)
            commands.push_back(step.open ? openCommand(programFolder, step.text) : std::u16string(step.text));
    }
    return commands;
}

}  // namespace morvane::sound
