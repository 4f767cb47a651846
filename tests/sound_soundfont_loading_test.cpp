// Which presets of the soundfont are loaded for the game's music, and that a piece sounds the same
// whether its instruments were loaded at start or added when it was opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_adapters.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/music_programs.h"
#include "sound_test_files.h"

using namespace soundtest;

namespace {

// One note on channel 0 in the given program; drumProgram on the drum channel too, when given.
Bytes tune(uint8_t program, int drumProgram = -1) {
    Track t;
    t.event(0, {0xC0, program});
    if (drumProgram >= 0) t.event(0, {0xC9, uint8_t(drumProgram)});
    t.event(0, {0x90, 60, 110});
    t.event(400, {0x80, 60, 0});
    t.end(100);
    return smf(0, {t});
}

}  // namespace

TEST(MusicPrograms, TheFolderPiecesWhateverTheirNamesAndTheAlwaysKeptPresets) {
    ScratchFolder game{"programs"};
    game.write("bgm01.hmx", tune(5, 7));      // 7 is a drum kit: not a melodic program
    game.write("theme.mid", rmid(tune(12)));
    game.write("notes.txt", Bytes{'M', 'T', 'h', 'd', 0, 0});  // MIDI magic, then nothing
    game.write("spon.wav", wave(22050, 1, 16, 100));
    platform::MusicPrograms programs;
    programs.addFolder(game.path());
    struct Case {
        int bank, program;
        bool kept;
    };
    for (const Case& c : {Case{0, 5, true}, Case{8, 5, true}, Case{0, 12, true}, Case{0, 7, false}, Case{0, 40, false},
                          Case{128, 7, true}, Case{128, 3, true}, Case{0, 0, true}, Case{16, 0, true}})
        EXPECT_EQ(programs.keeps(c.bank, c.program), c.kept) << c.bank << ":" << c.program;
}

// A violin piece heard with the violin loaded at start (it lies in the folder) and with the violin added
// when the piece is opened (the folder has no music): sample for sample the same.
TEST(SoundfontLoading, APieceFromElsewhereSoundsAsOneFromTheFolder) {
    if (!std::filesystem::exists(kTestSoundfont)) GTEST_SKIP() << "needs " << kTestSoundfont;
    ScratchFolder withPiece{"with"}, without{"without"};
    const std::string piece = withPiece.write("bgm01.hmx", tune(40));
    auto record = [&](const std::string& folder) {
        platform::AudioOptions options{platform::AudioOptions::Output::Recording, kTestSoundfont};
        options.musicFolder = folder;
        platform::AudioSystem audio(options, testing_support::audioAdapters());
        EXPECT_TRUE(audio.musicAvailable());
        EXPECT_EQ(audio.media().SendString("open " + piece + " type sequencer alias v"), 0);
        EXPECT_EQ(audio.media().SendString("play v"), 0);
        audio.advance(1500);
        return audio.recording();
    };
    const std::vector<int16_t> atStart = record(withPiece.path()), added = record(without.path());
    const int loudest = std::abs(int(*std::max_element(atStart.begin(), atStart.end(),
                                                       [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); })));
    EXPECT_GT(loudest, 1000);
    EXPECT_TRUE(atStart == added);
}
