// The mixer's portable parts on their own: the mixer's rules with a synthesizer that only counts, the ring
// between the mixing thread and the device, and the wave file the recording is written as.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

#include "test_adapters.h"
#include "platform/audio/frame_ring.h"
#include "platform/audio/mixer.h"
#include "platform/audio/wave_data.h"
#include "platform/audio/wave_file.h"
#include "platform/files/byte_order.h"

using platform::Mixer;

namespace {

// What the mixer asked of the synthesizer.
struct SynthLog {
    int renders = 0;
    int framesRendered = 0;
    int soundsOff = 0;
    int piecesStarted = 0;
    int piecesPlaying = 0;  // started and not yet destroyed
    std::vector<std::vector<uint8_t>> presetsAdded;
    bool atEnd = false;  // every piece has played to its end
    int voices = 0;
    float level = 0.25f;  // every sample the synthesizer renders
};

class CountingPiece : public platform::SynthPiece {
public:
    explicit CountingPiece(SynthLog& log) : log_(log) { ++log_.piecesPlaying; }
    ~CountingPiece() override { --log_.piecesPlaying; }
    bool playing() const override { return !log_.atEnd; }

private:
    SynthLog& log_;
};

class CountingSynth : public platform::Synthesizer {
public:
    explicit CountingSynth(SynthLog& log) : log_(log) {}
    std::unique_ptr<platform::SynthPiece> start(const std::vector<uint8_t>&) override {
        ++log_.piecesStarted;
        return std::make_unique<CountingPiece>(log_);
    }
    void addPresets(const std::vector<uint8_t>& smf) override { log_.presetsAdded.push_back(smf); }
    void allSoundsOff() override { ++log_.soundsOff; }
    void render(float* out, int frames) override {
        ++log_.renders;
        log_.framesRendered += frames;
        for (int i = 0; i < frames * 2; ++i) out[i] = log_.level;
    }
    int activeVoices() const override { return log_.voices; }

private:
    SynthLog& log_;
};

class MixerRules : public testing::Test {
protected:
    // A mixer whose synthesizer is ready once release() is called.
    std::unique_ptr<Mixer> makeMixer() {
        auto mixer = std::make_unique<Mixer>([this] {
            release_.get_future().wait();
            return std::make_unique<CountingSynth>(log);
        });
        mixer->startLoading();
        return mixer;
    }
    void release() { release_.set_value(); }

    bool renderBlock(Mixer& mixer) { return mixer.render(block.data(), Mixer::kBlockFrames); }
    // Mixes blocks up to the first one of the synthesizer's next chunk.
    void untilNextChunk(Mixer& mixer) {
        const int renders = log.renders;
        while (log.renders == renders) ASSERT_TRUE(renderBlock(mixer));
    }

    SynthLog log;
    std::vector<float> block = std::vector<float>(Mixer::kBlockFrames * 2);

private:
    std::promise<void> release_;
};

TEST_F(MixerRules, TheSynthesizerIsPulledForOneAndAHalfSecondsAfterTheLastVoiceThenNoMore) {
    auto mixer = makeMixer();
    release();
    mixer->waitUntilReady();
    auto piece = mixer->openSequencer({1, 2, 3});
    EXPECT_FALSE(mixer->active());
    ASSERT_EQ(piece->play(std::nullopt, std::nullopt), platform::kMediaOk);
    ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(block[0], 0.25f);

    // The piece at its end, one voice still releasing: still pulled.
    log.atEnd = true;
    log.voices = 1;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(renderBlock(*mixer));
    log.voices = 0;
    const int before = log.renders;
    int blocks = 0;
    while (renderBlock(*mixer)) ++blocks;
    // The synthesizer renders ahead a chunk at a time: 1.5 s of chunks after the last one with a voice, and
    // the sinks take what was rendered.
    const int tailChunks = (platform::kMixRate * 3 / 2 + Mixer::kMusicChunkFrames - 1) / Mixer::kMusicChunkFrames;
    const int blocksPerChunk = Mixer::kMusicChunkFrames / Mixer::kBlockFrames;
    EXPECT_EQ(log.renders - before, tailChunks);
    EXPECT_GE(blocks, tailChunks * blocksPerChunk);
    EXPECT_LE(blocks, (tailChunks + 1) * blocksPerChunk);
    EXPECT_FALSE(mixer->active());
    EXPECT_FALSE(mixer->waitUntilActive(std::chrono::milliseconds(0)));
}

TEST_F(MixerRules, OneMidiOutputTheLastPlayedTakesItAndClosingItSilencesTheSynthesizer) {
    auto mixer = makeMixer();
    release();
    mixer->waitUntilReady();
    auto first = mixer->openSequencer({1});
    auto second = mixer->openSequencer({2});
    first->play(std::nullopt, std::nullopt);
    EXPECT_EQ(log.piecesPlaying, 1);
    EXPECT_EQ(first->play(std::nullopt, std::nullopt), platform::kMediaOk);  // playing: not started again
    EXPECT_EQ(log.piecesStarted, 1);
    second->play(std::nullopt, std::nullopt);
    EXPECT_EQ(log.piecesStarted, 2);
    EXPECT_EQ(log.piecesPlaying, 1);  // the first was stopped
    EXPECT_EQ(log.soundsOff, 1);
    first.reset();  // not the current one: the second plays on
    EXPECT_EQ(log.soundsOff, 1);
    EXPECT_EQ(log.piecesPlaying, 1);
    second.reset();
    EXPECT_EQ(log.soundsOff, 2);
    EXPECT_EQ(log.piecesPlaying, 0);
}

TEST_F(MixerRules, PiecesOpenedWhileTheSynthesizerLoadsGetTheirPresetsAndThePlayedOneStartsWhenReady) {
    auto mixer = makeMixer();
    auto waiting = mixer->openSequencer({7});
    auto other = mixer->openSequencer({8});
    EXPECT_EQ(waiting->play(std::nullopt, std::nullopt), platform::kMediaOk);
    EXPECT_EQ(waiting->play(std::nullopt, std::nullopt), platform::kMediaOk);  // still waiting
    EXPECT_EQ(waiting->play(1, 2), platform::kMediaUnsupported);
    EXPECT_FALSE(mixer->active());
    release();
    mixer->waitForWaitingMusic();
    EXPECT_EQ(log.presetsAdded, (std::vector<std::vector<uint8_t>>{{7}, {8}}));
    EXPECT_EQ(log.piecesStarted, 1);
    EXPECT_TRUE(mixer->active());
    auto later = mixer->openSequencer({9});  // once ready, when it is opened
    EXPECT_EQ(log.presetsAdded.back(), (std::vector<uint8_t>{9}));
}

TEST_F(MixerRules, WavesAddToTheMusicAndEndOnTheirLastFrame) {
    auto mixer = makeMixer();
    release();
    mixer->waitUntilReady();
    platform::WaveClip clip;
    clip.samples.assign(size_t(Mixer::kBlockFrames + 10) * 2, 0.5f);
    auto wave = mixer->openWave(clip);
    auto piece = mixer->openSequencer({1});
    ASSERT_EQ(wave->play(std::nullopt, std::nullopt), platform::kMediaOk);
    piece->play(std::nullopt, std::nullopt);
    ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(block[0], 0.75f);
    ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(block[2 * 9 + 1], 0.75f);   // the wave's last frame
    EXPECT_EQ(block[2 * 10], 0.25f);      // then the music alone
    piece.reset();
    while (renderBlock(*mixer)) {
    }
    EXPECT_FALSE(mixer->active());
    EXPECT_EQ(wave->play(std::nullopt, std::nullopt), platform::kMediaOk);  // from its end: nothing to play
    EXPECT_FALSE(mixer->active());
}

TEST_F(MixerRules, EachVolumeScalesItsOwnStreamOnly) {
    struct Case {
        int music, sound;
        float expected;  // music 0.25, wave 0.5
    };
    for (const Case& c : {Case{100, 100, 0.75f}, Case{50, 100, 0.25f / 4 + 0.5f}, Case{0, 100, 0.5f},
                          Case{100, 50, 0.25f + 0.5f / 4}, Case{100, 0, 0.25f}, Case{0, 0, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << ", sound " << c.sound);
        SynthLog local;
        Mixer mixer([&] { return std::make_unique<CountingSynth>(local); });
        mixer.startLoading();
        mixer.waitUntilReady();
        mixer.setVolumes(c.music, c.sound);
        platform::WaveClip clip;
        clip.samples.assign(size_t(Mixer::kBlockFrames) * 2, 0.5f);
        auto wave = mixer.openWave(clip);
        auto piece = mixer.openSequencer({1});
        wave->play(std::nullopt, std::nullopt);
        piece->play(std::nullopt, std::nullopt);
        ASSERT_TRUE(renderBlock(mixer));
        EXPECT_FLOAT_EQ(block[0], c.expected);
        EXPECT_FLOAT_EQ(block[2 * Mixer::kBlockFrames - 1], c.expected);
    }
    EXPECT_FLOAT_EQ(Mixer::volumeGain(-5), 0.0f);
    EXPECT_FLOAT_EQ(Mixer::volumeGain(250), 1.0f);
}

TEST_F(MixerRules, LoudMusicIsHeldUnderFullScaleAndLetGoAfterwards) {
    auto mixer = makeMixer();
    release();
    mixer->waitUntilReady();
    auto piece = mixer->openSequencer({1});
    piece->play(std::nullopt, std::nullopt);
    log.level = 0.8f;  // under the ceiling: untouched
    ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(block[0], 0.8f);
    log.level = 2.0f;  // a chord past full scale
    untilNextChunk(*mixer);
    for (int i = 0; i < 10; ++i) {
        EXPECT_LE(*std::max_element(block.begin(), block.end()), 0.9f);
        EXPECT_GT(*std::min_element(block.begin(), block.end()), 0.85f);
        ASSERT_TRUE(renderBlock(*mixer));
    }
    // A quiet passage after it comes back to its own level within a second, exactly.
    log.level = 0.25f;
    untilNextChunk(*mixer);
    EXPECT_LT(block[0], 0.25f);
    for (int i = 0; i < platform::kMixRate / Mixer::kBlockFrames; ++i) ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(block[2 * Mixer::kBlockFrames - 1], 0.25f);
}

TEST_F(MixerRules, TheSynthesizerRendersAChunkAheadWhichAPieceChangeDrops) {
    auto mixer = makeMixer();
    release();
    mixer->waitUntilReady();
    auto first = mixer->openSequencer({1});
    auto second = mixer->openSequencer({2});
    first->play(std::nullopt, std::nullopt);
    for (int i = 0; i < Mixer::kMusicChunkFrames / Mixer::kBlockFrames; ++i) ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(log.renders, 1);
    ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(log.renders, 2);
    // What was rendered ahead for the first piece is not heard once the second plays, nor after it is closed.
    log.level = 0.5f;
    second->play(std::nullopt, std::nullopt);
    ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(block[0], 0.5f);
    log.level = 0.125f;
    second.reset();
    ASSERT_TRUE(renderBlock(*mixer));  // the synthesizer's tail
    EXPECT_EQ(block[0], 0.125f);
    EXPECT_EQ(log.renders, 4);
}

// The device renders ahead only as far as this machine does in time: never less than a chunk, doubled
// while the call stays within the budget, never more than the prepared music holds.
TEST(MixerPrepare, AsManyFramesAsFitTheBudget) {
    const double budget = 17.4;
    struct Case {
        double msPerFrame;
        int frames;
    };
    for (const Case& c : std::vector<Case>{{0.0, Mixer::kMusicPrepareFrames},
                                           {0.0006, Mixer::kMusicPrepareFrames},  // 10 ms for the most
                                           {0.0015, 2 * Mixer::kMusicChunkFrames},
                                           {0.003, Mixer::kMusicChunkFrames},
                                           {0.05, Mixer::kMusicChunkFrames}})  // too slow even for one chunk
        EXPECT_EQ(Mixer::prepareFramesWithin(c.msPerFrame, budget), c.frames) << c.msPerFrame;
}

TEST_F(MixerRules, PreparedMusicIsRenderedInOneLargeCallWhenLittleIsLeftAndDroppedByAPieceChange) {
    auto mixer = makeMixer();
    release();
    mixer->waitUntilReady();
    mixer->prepareMusic();  // nothing plays: the synthesizer is not pulled
    EXPECT_EQ(log.renders, 0);
    auto first = mixer->openSequencer({1});
    auto second = mixer->openSequencer({2});
    first->play(std::nullopt, std::nullopt);
    EXPECT_EQ(mixer->prepareMusic(), Mixer::kMusicPrepareFrames);
    EXPECT_EQ(mixer->prepareMusic(), 0);  // plenty left: nothing more
    EXPECT_EQ(log.renders, 1);
    EXPECT_EQ(log.framesRendered, Mixer::kMusicPrepareFrames);
    // The blocks take the prepared music; once less than a chunk is left it is rendered a long way
    // further, after what is left, and no block ever has to pull the synthesizer itself.
    log.level = 0.5f;
    const int blocks = Mixer::kMusicPrepareFrames / Mixer::kBlockFrames;
    const int untilLow = (Mixer::kMusicPrepareFrames - Mixer::kMusicChunkFrames) / Mixer::kBlockFrames + 1;
    for (int i = 0; i < blocks; ++i) {
        ASSERT_TRUE(renderBlock(*mixer));
        EXPECT_EQ(block[2 * Mixer::kBlockFrames - 1], 0.25f) << "block " << i;
        mixer->prepareMusic();
        EXPECT_EQ(log.renders, i + 1 < untilLow ? 1 : 2) << "block " << i;
    }
    ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(block[0], 0.5f);
    EXPECT_EQ(log.framesRendered, 2 * Mixer::kMusicPrepareFrames);
    // What was prepared for the first piece is not heard once the second plays.
    log.level = 0.125f;
    second->play(std::nullopt, std::nullopt);
    ASSERT_TRUE(renderBlock(*mixer));
    EXPECT_EQ(block[0], 0.125f);
}

TEST_F(MixerRules, StopEndsTheWaitOfTheSinksThread) {
    auto mixer = makeMixer();
    release();
    mixer->waitUntilReady();
    auto waiter = std::async(std::launch::async, [&] { return mixer->waitUntilActive(std::nullopt); });
    mixer->stop();
    EXPECT_FALSE(waiter.get());
    EXPECT_TRUE(mixer->stopped());
}

TEST(FrameRing, KeepsTheFramesInOrderAcrossItsEnd) {
    platform::FrameRing ring;
    std::vector<float> in(2 * 1000), out(2 * 1500);
    float next = 0, expected = 0;
    for (int round = 0; round < 12; ++round) {  // 12000 frames through a ring of 4096
        for (float& v : in) v = next++;
        ring.write(in.data(), 1000);
        ASSERT_EQ(ring.readable(), 1000u);
        ASSERT_EQ(ring.read(out.data(), 1500), 1000u);  // no more than there is
        for (size_t i = 0; i < 2000; ++i) ASSERT_EQ(out[i], expected++) << round << " " << i;
    }
    EXPECT_EQ(ring.read(out.data(), 1), 0u);
    ring.write(in.data(), 3);
    ring.clear();
    EXPECT_EQ(ring.readable(), 0u);
}

TEST(WaveFile, TheRecordingIsWrittenAsTheWaveReaderReadsIt) {
    const std::vector<int16_t> pcm = {0, 16384, -16384, 32767, -32768, 1};
    const std::vector<uint8_t> bytes = platform::waveFileBytes(pcm);
    ASSERT_EQ(bytes.size(), 44 + pcm.size() * 2);
    struct Field {
        size_t at;
        uint32_t value;
        int width;
    };
    for (const Field& f : {Field{4, 36 + 12, 4}, Field{16, 16, 4}, Field{20, 1, 2}, Field{22, 2, 2},
                           Field{24, 44100, 4}, Field{28, 44100 * 4, 4}, Field{32, 4, 2}, Field{34, 16, 2},
                           Field{40, 12, 4}, Field{44 + 6, 32767, 2}, Field{44 + 8, 0x8000, 2}})
        EXPECT_EQ(f.width == 4 ? platform::le32At(&bytes[f.at]) : platform::le16At(&bytes[f.at]), f.value) << f.at;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4) + std::string(bytes.begin() + 8, bytes.begin() + 16) +
                  std::string(bytes.begin() + 36, bytes.begin() + 40),
              "RIFFWAVEfmt data");

    const auto clip = platform::decodeWave(bytes.data(), bytes.size());
    ASSERT_TRUE(clip.has_value());
    ASSERT_EQ(clip->samples.size(), pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) EXPECT_NEAR(clip->samples[i], pcm[i] / 32768.0, 1e-4) << i;
}

}  // namespace
