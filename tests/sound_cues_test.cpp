// The command texts of the nine cues, in order.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sound/cue_table.h"

using morvane::sound::Cue;
using morvane::sound::cueCommands;

namespace {

// There is no backslash at the end: the command text puts one between folder and file name.
const std::u16string kFolder = u"C:\\GAMES\\MORVANE";

// The order is part of the expectation: 10 down to 2, then END, and 1 last.
std::vector<std::u16string> sceneCloses() {
    return {u"close 10", u"close 9", u"close 8", u"close 7", u"close 6", u"close 5",
            u"close 4",  u"close 3", u"close 2", u"close END", u"close 1"};
}

// Scene music closes every scene alias before it opens its own, because opening an alias that is
// still open fails. For bgm02.hmx and alias 2 the list is the eleven closes, then the open, then
// "play 2".
std::vector<std::u16string> sceneMusic(const std::u16string& file, const std::u16string& alias) {
    auto commands = sceneCloses();
    commands.push_back(u"open C:\\GAMES\\MORVANE\\" + file + u" type sequencer alias " + alias);
    commands.push_back(u"play " + alias);
    return commands;
}

// n matters to SceneMusic alone; the other cues pass 0. The name becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
struct CueCase {
    const char* name;
    Cue cue;
    int16_t n;
    std::vector<std::u16string> expected;
};

// GoogleTest finds this overload by the argument's type and prints the name when a case fails,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const CueCase& c, std::ostream* os) { *os << c.name; }

// A static inside the function is built at the first call, so the table is ready whenever
// GoogleTest asks for the parameters, whatever the order in which globals are initialised.
const std::vector<CueCase>& cueCases() {
    static const std::vector<CueCase> cases = {
        {"LogoMusic", Cue::LogoMusic, 0,
         {u"open C:\\GAMES\\MORVANE\\bgm09.hmx type sequencer alias LOGO", u"play LOGO"}},
        {"OpeningMusic", Cue::OpeningMusic, 0,
         {u"close LOGO", u"open C:\\GAMES\\MORVANE\\bgm01.hmx type sequencer alias OPENING", u"play OPENING"}},
        {"StopOpening", Cue::StopOpening, 0, {u"close OPENING"}},
        {"EndingMusic", Cue::EndingMusic, 0,
         {u"close all", u"open C:\\GAMES\\MORVANE\\bgm08.hmx type sequencer alias END", u"play END"}},
        {"StopEnding", Cue::StopEnding, 0, {u"close END"}},
        {"SoundSpon", Cue::SoundSpon, 0,
         {u"open C:\\GAMES\\MORVANE\\spon.wav type WAVEAUDIO alias SPON", u"play SPON from 1 to 500"}},
        {"SoundGaan", Cue::SoundGaan, 0,
         {u"open C:\\GAMES\\MORVANE\\ga-n.wav type WAVEAUDIO alias ga-n", u"play ga-n from 1 to 5000"}},
        {"CloseAllSound", Cue::CloseAllSound, 0, {u"close all"}},
        {"SceneMusic2", Cue::SceneMusic, 2, sceneMusic(u"bgm02.hmx", u"2")},
        {"SceneMusic3", Cue::SceneMusic, 3, sceneMusic(u"bgm03.hmx", u"3")},
        {"SceneMusic4", Cue::SceneMusic, 4, sceneMusic(u"bgm04.hmx", u"4")},
        {"SceneMusic5", Cue::SceneMusic, 5, sceneMusic(u"bgm05.hmx", u"5")},
        {"SceneMusic6", Cue::SceneMusic, 6, sceneMusic(u"bgm06.hmx", u"6")},
        {"SceneMusic7", Cue::SceneMusic, 7, sceneMusic(u"bgm07.hmx", u"7")},
        {"SceneMusic8", Cue::SceneMusic, 8, sceneMusic(u"bgm08.hmx", u"8")},
        {"SceneMusic9", Cue::SceneMusic, 9, sceneMusic(u"bgm09.hmx", u"9")},
        {"SceneMusic10", Cue::SceneMusic, 10, sceneMusic(u"bgm10.hmx", u"10")},
        // No cue of the game asks for these; they send nothing.
        {"SceneMusic1", Cue::SceneMusic, 1, {}},
        {"SceneMusic11", Cue::SceneMusic, 11, {}},
    };
    return cases;
}

class CueCommands : public testing::TestWithParam<CueCase> {};

// Comparing whole vectors checks the number of commands, their texts and their order together. For
// SceneMusic 1 and 11, just outside the range 2 to 10, the expected list is empty.
TEST_P(CueCommands, SendsItsCommandsInOrder) {
    const CueCase& c = GetParam();
    EXPECT_EQ(cueCommands(c.cue, kFolder, c.n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(AllCues, CueCommands, testing::ValuesIn(cueCases()),
                         [](const testing::TestParamInfo<CueCase>& info) { return std::string(info.param.name); });

// The blank and the Japanese letters must come through as they are, and the joining backslash is
// used even after a folder written with forward slashes.
TEST(CueCommands, FolderGoesInUnchangedWithoutQuotes) {
    auto commands = cueCommands(Cue::LogoMusic, u"/home/a b/ゲーム", 0);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0], u"open /home/a b/ゲーム\\bgm09.hmx type sequencer alias LOGO");
}

}  // namespace
