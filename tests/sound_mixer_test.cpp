// What the mixer makes of the commands, heard through the recording output in virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "test_adapters.h"
#include "platform/audio/audio_system.h"
#include "platform/text/text_codec.h"
#include "sound/cue_table.h"
#include "sound_test_files.h"

using platform::AudioOptions;
using platform::AudioSystem;
using morvane::sound::Cue;
using namespace soundtest;

namespace {

size_t frameAt(uint32_t ms) { return static_cast<size_t>(uint64_t{ms} * 44100 / 1000); }

// The loudest sample of frames [fromMs, toMs) of the recording.
int peak(const std::vector<int16_t>& pcm, uint32_t fromMs, uint32_t toMs) {
    size_t a = std::min(pcm.size(), frameAt(fromMs) * 2), b = std::min(pcm.size(), frameAt(toMs) * 2);
    int m = 0;
    for (size_t i = a; i < b; ++i) m = std::max(m, std::abs(int{pcm[i]}));
    return m;
}

// Frames from the first to one past the last non-zero frame (0 when all silent).
size_t soundingSpan(const std::vector<int16_t>& pcm, size_t* first = nullptr) {
    size_t a = pcm.size(), b = 0;
    for (size_t i = 0; i < pcm.size(); ++i)
        if (pcm[i] != 0) {
            a = std::min(a, i / 2);
            b = i / 2 + 1;
        }
    if (first) *first = a;
    return b > a ? b - a : 0;
}

class Recording : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kTestSoundfont))
            GTEST_SKIP() << "needs " << kTestSoundfont << " (package timgm6mb-soundfont, see scripts/setup)";
        game.write("bgm05.hmx", shortTune(250, 300));
        game.write("long.hmx", shortTune(250, 4000));
        game.write("spon.wav", wave(22050, 1, 16, 800));
        game.write("ga-n.wav", wave(11025, 2, 8, 6000, 0.25));
        audio = std::make_unique<AudioSystem>(AudioOptions{AudioOptions::Output::Recording, kTestSoundfont},
                                              testing_support::audioAdapters());
        ASSERT_TRUE(audio->musicAvailable());
    }

    int32_t send(const std::string& command) { return audio->media().SendString(command); }
    std::vector<int32_t> cue(Cue c, int16_t n = 0) {
        std::vector<int32_t> results;
        for (const auto& command : morvane::sound::cueCommands(c, platform::fromUtf8(game.path()), n))
            results.push_back(send(platform::toUtf8(command)));
        return results;
    }
    std::string open(const std::string& file, const char* type, const std::string& alias) {
        return "open " + game.path() + "\\" + file + " type " + type + " alias " + alias;
    }
    const std::vector<int16_t>& pcm() const { return audio->recording(); }

    ScratchFolder game{"mix"};
    std::unique_ptr<AudioSystem> audio;
};

TEST_F(Recording, MidiSoundsAndFallsSilentAfterItsEnd) {
    ASSERT_EQ(send(open("bgm05.hmx", "sequencer", "5")), 0);
    ASSERT_EQ(send("play 5"), 0);
    audio->advance(6000);
    ASSERT_EQ(pcm().size(), frameAt(6000) * 2);
    EXPECT_GT(peak(pcm(), 0, 300), 1000);
    // Past the end, the release and the reverb: not quiet but silent, the synthesizer no longer pulled.
    EXPECT_EQ(peak(pcm(), 4000, 6000), 0);
    EXPECT_TRUE(audio->media().isOpen("5"));  // it stays open until closed
    EXPECT_EQ(send("play 5"), 0);             // at its end: nothing more to play
    audio->advance(500);
    EXPECT_EQ(peak(pcm(), 6000, 6500), 0);
}

TEST_F(Recording, WavePlayFromOneTo500Lasts499Ms) {
    ASSERT_EQ(send(open("spon.wav", "WAVEAUDIO", "SPON")), 0);
    ASSERT_EQ(send("play SPON from 1 to 500"), 0);
    audio->advance(1000);
    size_t first = 0;
    const size_t span = soundingSpan(pcm(), &first);
    EXPECT_EQ(first, 0u);  // starts with the command
    EXPECT_NEAR(static_cast<double>(span), 499.0 * 44.1, 44.1);
}

TEST_F(Recording, SecondSoundSponFailsItsOpenAndRestartsTheEffect) {
    EXPECT_EQ(cue(Cue::SoundSpon), (std::vector<int32_t>{0, 0}));
    audio->advance(200);
    EXPECT_EQ(cue(Cue::SoundSpon), (std::vector<int32_t>{platform::kMediaAliasInUse, 0}));
    audio->advance(1000);
    // 200 ms of the first play, cut short, then a whole 499 ms again.
    EXPECT_NEAR(static_cast<double>(soundingSpan(pcm())), (200.0 + 499.0) * 44.1, 44.1);
}

TEST_F(Recording, SoundGaanAsksForMoreThanTheFileHoldsAndPlaysItAll) {
    EXPECT_EQ(cue(Cue::SoundGaan), (std::vector<int32_t>{0, 0}));
    audio->advance(7000);
    EXPECT_NEAR(static_cast<double>(soundingSpan(pcm())), 4999.0 * 44.1, 44.1);
}

TEST_F(Recording, SceneMusicWhileItsTrackPlaysRestartsIt) {
    game.write("bgm05.hmx", shortTune(250, 4000));
    cue(Cue::SceneMusic, 5);
    audio->advance(3000);
    ASSERT_GT(peak(pcm(), 0, 300), 1000);
    ASSERT_LT(peak(pcm(), 2500, 3000), 50);  // the note is over; the track still runs
    std::vector<int32_t> expected(11, platform::kMediaUnknownAlias);
    expected[5] = 0;  // "close 5"
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(cue(Cue::SceneMusic, 5), expected);
    audio->advance(300);
    EXPECT_GT(peak(pcm(), 3000, 3300), 1000);  // from its beginning again
}

TEST_F(Recording, CloseAllSilencesEverythingAtOnce) {
    ASSERT_EQ(send(open("long.hmx", "sequencer", "2")), 0);
    ASSERT_EQ(send(open("ga-n.wav", "WAVEAUDIO", "ga-n")), 0);
    ASSERT_EQ(send("play 2"), 0);
    ASSERT_EQ(send("play ga-n from 1 to 5000"), 0);
    audio->advance(200);
    ASSERT_GT(peak(pcm(), 0, 200), 1000);
    EXPECT_EQ(send("close all"), 0);
    audio->advance(3000);
    // The reverb of the cut note may ring on briefly; then nothing.
    EXPECT_EQ(peak(pcm(), 1800, 3200), 0);
    EXPECT_EQ(audio->media().openCount(), 0u);
}

TEST_F(Recording, MusicPlayedBeforeTheSoundfontIsReadyStartsWhenItIs) {
    // A fresh system: the open and play come at once, while the soundfont may still be loading.
    AudioSystem early(AudioOptions{AudioOptions::Output::Recording, kTestSoundfont}, testing_support::audioAdapters());
    ASSERT_EQ(early.media().SendString(open("bgm05.hmx", "sequencer", "5")), 0);
    ASSERT_EQ(early.media().SendString("play 5"), 0);
    early.advance(300);
    EXPECT_GT(peak(early.recording(), 0, 300), 1000);
}

// Each volume setting scales its own stream: at 50 a quarter of the amplitude (-12 dB), at 0 nothing, and an
// effect under silenced music records as it does alone.
TEST_F(Recording, EachVolumeScalesItsOwnStream) {
    auto render = [&](int musicVolume, int soundVolume, bool music, bool effect) {
        AudioOptions options{AudioOptions::Output::Recording, kTestSoundfont};
        options.musicVolume = musicVolume;
        options.soundVolume = soundVolume;
        AudioSystem system(options, testing_support::audioAdapters());
        if (music) system.media().SendString(open("long.hmx", "sequencer", "2")), system.media().SendString("play 2");
        if (effect) system.media().SendString(open("spon.wav", "WAVEAUDIO", "S")), system.media().SendString("play S");
        system.advance(700);
        return system.recording();
    };
    auto rms = [](const std::vector<int16_t>& pcm) {
        double sum = 0;
        for (int16_t v : pcm) sum += double(v) * v;
        return std::sqrt(sum / double(pcm.size()));
    };
    const auto music = render(100, 100, true, false);
    const auto effect = render(100, 100, false, true);
    ASSERT_GT(peak(music, 0, 700), 1000);
    ASSERT_GT(peak(effect, 0, 700), 1000);
    EXPECT_NEAR(rms(render(50, 100, true, false)) / rms(music), 0.25, 0.005);
    EXPECT_NEAR(rms(render(100, 50, false, true)) / rms(effect), 0.25, 0.005);
    EXPECT_EQ(peak(render(0, 100, true, false), 0, 700), 0);
    EXPECT_EQ(peak(render(100, 0, false, true), 0, 700), 0);
    EXPECT_EQ(render(0, 100, true, true), effect);
    EXPECT_EQ(render(100, 0, true, true), music);
}

TEST_F(Recording, WritesTheRecordingAsAWaveFile) {
    cue(Cue::SoundSpon);
    audio->advance(100);
    const std::string out = game.path() + "/out.wav";
    ASSERT_TRUE(audio->writeRecordingWav(out));
    EXPECT_EQ(std::filesystem::file_size(out), 44 + frameAt(100) * 4);
}

TEST_F(Recording, AStreamedRecordingIsTheFileTheKeptOneWouldBe) {
    // The same music and effect twice: kept and written at the end, and written as it is rendered.
    auto play = [&](AudioSystem& system, const std::string& out, bool streamed) {
        if (streamed) {
            EXPECT_TRUE(system.streamRecordingTo(out));
        }
        std::string alias = "m";
        system.media().SendString(open("bgm05.hmx", "sequencer", alias));
        system.media().SendString("play " + alias);
        system.advance(37);  // not a whole block
        for (const auto& command : morvane::sound::cueCommands(Cue::SoundGaan, platform::fromUtf8(game.path()), 0))
            system.media().SendString(platform::toUtf8(command));
        system.advance(1500);
        if (streamed) {
            EXPECT_TRUE(system.recording().empty());  // nothing held
            EXPECT_TRUE(system.finishRecording());
        } else {
            EXPECT_TRUE(system.writeRecordingWav(out));
        }
        std::ifstream in(out, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> kept = play(*audio, game.path() + "/kept.wav", false);
    AudioSystem again(AudioOptions{AudioOptions::Output::Recording, kTestSoundfont}, testing_support::audioAdapters());
    ASSERT_TRUE(again.musicAvailable());
    const std::vector<char> streamed = play(again, game.path() + "/streamed.wav", true);
    ASSERT_EQ(kept.size(), 44 + frameAt(1537) * 4);
    EXPECT_TRUE(kept == streamed);
    // A file that cannot be made is said so at once.
    EXPECT_FALSE(again.streamRecordingTo(game.path() + "/no/such/folder/out.wav"));
}

TEST(AudioSystemSoundfont, SearchesTheNamedFileFirstThenTheUsualPlaces) {
    EXPECT_EQ(platform::soundfontSearchPath("/x/my.sf2"),
              (std::vector<std::string>{"/x/my.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                        "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2",
                                        "/usr/share/sounds/sf2/TimGM6mb.sf2"}));
    EXPECT_EQ(platform::soundfontSearchPath("").size(), 4u);
}

}  // namespace

namespace {

// The device output (the dummy driver under CTest): commands while the mixer thread and the device's
// callback run, and a clean shutdown with sound still playing.
TEST(AudioSystemDevice, PlaysAndShutsDownWhilePlaying) {
    ScratchFolder game("dev");
    game.write("bgm02.hmx", shortTune(250, 2000));
    game.write("spon.wav", wave(22050, 1, 16, 800));
    AudioSystem audio(AudioOptions{AudioOptions::Output::Device, kTestSoundfont}, testing_support::audioAdapters());
    if (audio.output() != AudioOptions::Output::Device) GTEST_SKIP() << "no audio device here";
    auto& media = audio.media();
    EXPECT_EQ(media.SendString("open " + game.path() + "\\bgm02.hmx type sequencer alias 2"), 0);
    EXPECT_EQ(media.SendString("play 2"), 0);
    audio.waitUntilReady();
    EXPECT_EQ(media.SendString("open " + game.path() + "\\spon.wav type WAVEAUDIO alias SPON"), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(media.SendString("play SPON from 1 to 500"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(media.SendString("close 2"), 0);
    EXPECT_EQ(media.SendString("open " + game.path() + "\\bgm02.hmx type sequencer alias 2"), 0);
    EXPECT_EQ(media.SendString("play 2"), 0);
    EXPECT_TRUE(audio.recording().empty());  // only the recording output records
}

}  // namespace
