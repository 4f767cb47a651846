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

// Notes on channel 0 in the given program and on the drum channel, all sounding together.
Bytes chord(uint8_t program, std::vector<uint8_t> keys, std::vector<uint8_t> drumKeys) {
    Track t;
    t.event(0, {0xC0, program});
    for (uint8_t key : keys) t.event(0, {0x90, key, 100});
    for (uint8_t key : drumKeys) t.event(0, {0x99, key, 100});
    t.event(400, {0xB0, 123, 0});  // all notes off
    t.end(100);
    return smf(0, {t});
}

std::vector<int16_t> recordPiece(const std::string& folder, const std::string& piece, uint32_t ms) {
    platform::AudioOptions options{platform::AudioOptions::Output::Recording, kTestSoundfont};
    options.musicFolder = folder;
    platform::AudioSystem audio(options, testing_support::audioAdapters());
    EXPECT_TRUE(audio.musicAvailable());
    EXPECT_EQ(audio.media().SendString("open " + piece + " type sequencer alias v"), 0);
    EXPECT_EQ(audio.media().SendString("play v"), 0);
    audio.advance(ms);
    return audio.recording();
}

int loudestOf(const std::vector<int16_t>& samples) {
    int loudest = 0;
    for (int16_t v : samples) loudest = std::max(loudest, std::abs(int(v)));
    return loudest;
}

}  // namespace

TEST(MusicPrograms, TheKeysOfEveryChannelThatSelectsAProgram) {
    ScratchFolder game{"keys"};
    Track a;
    a.event(0, {0x90, 60, 100});  // program 0, then 5, then 12 on channel 0
    a.event(0, {0xC0, 5});
    a.event(10, {0x90, 70, 100});
    a.event(10, {0xC0, 12});
    a.event(0, {0x99, 36, 100});
    a.end(0);
    Track b;
    b.event(0, {0xC3, 5});
    b.event(0, {0x93, 80, 100});
    b.end(0);
    game.write("bgm01.hmx", smf(1, {a}));
    game.write("bgm02.hmx", smf(1, {b}));
    platform::MusicPrograms programs;
    programs.addFolder(game.path());
    using Keys = platform::MusicPrograms::Keys;
    auto keys = [](std::initializer_list<int> list) {
        Keys k;
        for (int key : list) k.set(size_t(key));
        return k;
    };
    struct Case {
        int bank, program;
        Keys keys;
    };
    for (const Case& c : {Case{0, 5, keys({60, 70, 80})}, Case{8, 5, keys({60, 70, 80})}, Case{0, 12, keys({60, 70})},
                          Case{128, 0, keys({36})}, Case{128, 25, keys({36})}, Case{0, 0, Keys().set()},
                          Case{16, 0, Keys().set()}, Case{0, 40, Keys()}})
        EXPECT_EQ(programs.keys(c.bank, c.program), c.keys) << c.bank << ":" << c.program;
}

// A chord of strings and drums heard with the soundfont cut to the keys the folder's music plays, with
// the keys or the whole program added when the piece is opened, and uncut (a piece in the folder plays
// every key): sample for sample the same.
TEST(SoundfontLoading, APieceSoundsTheSameWhateverKeysTheSoundfontWasCutTo) {
    if (!std::filesystem::exists(kTestSoundfont)) GTEST_SKIP() << "needs " << kTestSoundfont;
    std::vector<uint8_t> everyKey(128);
    for (size_t k = 0; k < everyKey.size(); ++k) everyKey[k] = uint8_t(k);
    const Bytes piece = chord(48, {43, 62, 79, 96}, {36, 38, 42});
    ScratchFolder uncut{"uncut"}, own{"own"}, fewer{"fewer"}, none{"none"}, elsewhere{"elsewhere"};
    uncut.write("bgm01.hmx", piece);
    uncut.write("bgm02.hmx", chord(48, everyKey, everyKey));
    own.write("bgm01.hmx", piece);
    fewer.write("bgm01.hmx", chord(48, {43}, {36}));
    const std::string from = elsewhere.write("bgm09.hmx", piece);
    const std::vector<int16_t> expected = recordPiece(uncut.path(), uncut.path() + "/bgm01.hmx", 800);
    EXPECT_GT(loudestOf(expected), 1000);
    struct Case {
        const char* what;
        std::string folder, piece;
    };
    for (const Case& c : {Case{"cut to the folder's keys", own.path(), own.path() + "/bgm01.hmx"},
                          Case{"keys added when opened", fewer.path(), from},
                          Case{"the program added when opened", none.path(), from}})
        EXPECT_TRUE(recordPiece(c.folder, c.piece, 800) == expected) << c.what;
}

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
    auto record = [&](const std::string& folder) { return recordPiece(folder, piece, 1500); };
    const std::vector<int16_t> atStart = record(withPiece.path()), added = record(without.path());
    EXPECT_GT(loudestOf(atStart), 1000);
    EXPECT_TRUE(atStart == added);
}
