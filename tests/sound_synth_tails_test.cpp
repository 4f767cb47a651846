// The synthesizer ends a released note once it has fallen out of hearing, well before FluidSynth
// itself would, and leaves alone notes that still sound: held, or held on by the sustain pedal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "test_adapters.h"
#include "platform/audio/synthesizer.h"
#include "sound_test_files.h"

using namespace soundtest;

namespace {

constexpr int kChunk = 4096;  // as the mixer renders

float chunkPeak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    return m;
}

float db(float ratio) { return 20.0f * std::log10(ratio); }

struct Note {
    uint8_t program;
    uint32_t heldMs;
    bool pedal;  // the sustain pedal is down from before the note to pedalUpMs
    uint32_t pedalUpMs;
    int releaseNrpn = 0;  // an SF2 NRPN (120, 38) on the channel lengthening the release, in its data units
};

// One note on channel 0 without reverb or chorus sends, so that what is heard is the voice itself.
Bytes onePiece(const Note& n, uint32_t endMs) {
    Track t;
    t.event(0, {0xC0, n.program});
    t.event(0, {0xB0, 91, 0});
    t.event(0, {0xB0, 93, 0});
    if (n.releaseNrpn != 0) {
        const int value = 8192 + n.releaseNrpn;
        t.event(0, {0xB0, 99, 120});
        t.event(0, {0xB0, 98, 38});
        t.event(0, {0xB0, 38, uint8_t(value & 127)});
        t.event(0, {0xB0, 6, uint8_t(value >> 7)});
    }
    uint32_t at = 0;
    if (n.pedal) t.event(0, {0xB0, 64, 127});
    t.event(0, {0x90, 60, 100});
    t.event(n.heldMs, {0x80, 60, 0});
    at = n.heldMs;
    if (n.pedal) {
        t.event(n.pedalUpMs - at, {0xB0, 64, 0});
        at = n.pedalUpMs;
    }
    t.end(endMs - at);
    return smf(0, {t});
}

class SynthTails : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kTestSoundfont))
            GTEST_SKIP() << "needs " << kTestSoundfont << " (package timgm6mb-soundfont, see scripts/setup)";
    }
    // Renders the note chunk by chunk; per chunk its peak and the voices left after it.
    void play(const Note& n, uint32_t endMs) {
        ScratchFolder folder("tails");
        const Bytes piece = onePiece(n, endMs);
        auto synth = platform::loadSynthesizer(kTestSoundfont, folder.path());
        ASSERT_NE(synth, nullptr);
        synth->addPresets(piece);
        auto playing = synth->start(piece);
        ASSERT_NE(playing, nullptr);
        std::vector<float> chunk(kChunk * 2);
        const int chunks = static_cast<int>(uint64_t{endMs} * 44100 / 1000 / kChunk);
        for (int i = 0; i < chunks; ++i) {
            synth->render(chunk.data(), kChunk);
            peaks.push_back(chunkPeak(chunk));
            voices.push_back(synth->activeVoices());
        }
    }
    // The time of chunk i's end, ms.
    static uint32_t endOf(size_t i) { return static_cast<uint32_t>((i + 1) * kChunk * 1000 / 44100); }

    std::vector<float> peaks;
    std::vector<int> voices;
};

TEST_F(SynthTails, AReleasedNoteEndsOnceFarUnderItsLoudestAndNoSooner) {
    // Strings and pads with long releases: the rate at which the note falls early in its release, while
    // the voice still drowns its reverb, gives its release time. FluidSynth alone lets these voices go at
    // about the end of that time (96 dB down: 0.98 to 1.05 of it); ended 72 dB down they go three
    // quarters of the way (a chunk later at most), and never sooner.
    // The last case lengthens the release by its channel's NRPN (600 units: +1200 timecents, twice as
    // long), which the voice's own generator does not show; it ends a little later in its release (0.91)
    // but still well before FluidSynth would end it.
    struct Case {
        uint8_t program;
        int releaseNrpn;
        float latest;
    };
    for (const Case c : {Case{49, 0, 0.88f}, Case{89, 0, 0.88f}, Case{94, 0, 0.88f}, Case{89, 600, 0.95f}}) {
        SCOPED_TRACE(testing::Message() << "program " << int{c.program} << ", NRPN " << c.releaseNrpn);
        peaks.clear();
        voices.clear();
        play({c.program, 1000, false, 0, c.releaseNrpn}, 12000);
        if (HasFatalFailure()) return;
        auto silent = std::find(voices.begin(), voices.end(), 0);
        ASSERT_NE(silent, voices.end()) << "the note still sounds at the end";
        const size_t last = static_cast<size_t>(silent - voices.begin());
        // A chunk's peak is its level as it begins (the note only falls): chunk i + 1 begins at endOf(i).
        const size_t from = 2 + 1000 * 44100 / 1000 / kChunk, to = from + 4;
        ASSERT_LT(to, last);
        const float fallPerSecond = (db(peaks[from + 1]) - db(peaks[to + 1])) / ((endOf(to) - endOf(from)) / 1000.0f);
        ASSERT_GT(fallPerSecond, 10.0f);
        const float releaseSeconds = 96.0f / fallPerSecond;
        const float endedAfter = (endOf(last - 1) - 1000) / 1000.0f;  // the chunk in which it ended began there
        EXPECT_GT(endedAfter, 0.7f * releaseSeconds);
        EXPECT_LT(endedAfter, c.latest * releaseSeconds);
    }
}

TEST_F(SynthTails, TheTailsEndTheSameWhateverTheSizeOfTheCalls) {
    // The device's thread renders 16384 frames at once, the recording 4096: both must sound the same.
    ScratchFolder folder("tails");
    const Bytes piece = onePiece({89, 1000, false, 0}, 5000);
    auto renderIn = [&](int frames) {
        auto synth = platform::loadSynthesizer(kTestSoundfont, folder.path());
        synth->addPresets(piece);
        auto playing = synth->start(piece);
        std::vector<float> all(size_t{5 * 44100 / 16384 * 16384} * 2);
        for (size_t at = 0; at < all.size(); at += 2 * static_cast<size_t>(frames)) synth->render(&all[at], frames);
        return all;
    };
    const std::vector<float> small = renderIn(kChunk), large = renderIn(4 * kChunk);
    ASSERT_EQ(small.size(), large.size());
    size_t differ = 0;
    for (size_t i = 0; i < small.size(); ++i) differ += small[i] != large[i];
    EXPECT_EQ(differ, 0u);
}

TEST_F(SynthTails, NotesHeldByTheSustainPedalRingOnUntilItIsLifted) {
    play({19, 300, true, 5000}, 9000);
    if (HasFatalFailure()) return;
    const float loudest = *std::max_element(peaks.begin(), peaks.end());
    for (size_t i = 0; i < peaks.size() && endOf(i) < 5000; ++i) {
        EXPECT_GT(voices[i], 0) << "at " << endOf(i) << " ms";
        EXPECT_GT(db(peaks[i] / loudest), -12.0f) << "at " << endOf(i) << " ms";
    }
    EXPECT_EQ(voices.back(), 0);
}

}  // namespace
