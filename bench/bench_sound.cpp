// CPU cost of the sound: 10 s of a 16-channel General MIDI piece and both effects through the mixer,
// as a fraction of the real time it lasts (goal: at most 3 % of one core).

#include <benchmark/benchmark.h>

#include <time.h>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/test_adapters.h"
#include "../tests/sound_test_files.h"
#include "platform/audio/audio_system.h"

using namespace soundtest;

namespace {

// Sixteen channels, each with its own instrument (channel 10 drums), a chord change every two seconds,
// notes every quarter or half second. Legato (every note held to the next) keeps all sixteen sounding
// all the time, about 100 voices with their releases; detached notes (held a fifth of the step) are
// closer to what a game's background music asks, about 40 voices.
Bytes sixteenChannelPiece(uint32_t ms, bool legato) {
    std::vector<Track> tracks;
    Track tempo;
    tempo.end(ms);
    tracks.push_back(tempo);
    const uint8_t programs[16] = {0, 4, 24, 32, 40, 48, 56, 61, 68, 0, 73, 80, 88, 19, 11, 52};
    const int roots[4] = {48, 53, 55, 45};
    for (uint8_t ch = 0; ch < 16; ++ch) {
        Track t;
        t.event(0, {static_cast<uint8_t>(0xC0 | ch), programs[ch]});
        t.event(0, {static_cast<uint8_t>(0xB0 | ch), 7, 90});
        const uint32_t step = (ch % 3 == 0) ? 250 : 500;
        uint32_t pending = 0;
        for (uint32_t at = 0, i = 0; at + step <= ms; at += step, ++i) {
            uint8_t note = ch == 9 ? static_cast<uint8_t>(36 + (i % 4) * 2)
                                   : static_cast<uint8_t>(roots[(at / 2000) % 4] + (ch % 4) * 4 + 12 * (ch % 2));
            t.event(pending, {static_cast<uint8_t>(0x90 | ch), note, 80});
            const uint32_t held = legato ? step - 20 : step / 5;
            t.event(held, {static_cast<uint8_t>(0x80 | ch), note, 0});
            pending = step - held;
        }
        t.end(pending);
        tracks.push_back(t);
    }
    return smf(1, tracks);
}

void BM_TenSecondsOfMusicAndEffects(benchmark::State& state) {
    if (!std::filesystem::exists(kTestSoundfont)) {
        state.SkipWithError("needs /usr/share/sounds/sf2/TimGM6mb.sf2");
        return;
    }
    ScratchFolder game("bench");
    game.write("bgm02.hmx", sixteenChannelPiece(10000, state.range(0) != 0));
    game.write("spon.wav", wave(22050, 1, 16, 500));
    game.write("ga-n.wav", wave(11025, 2, 8, 5000));
    const std::string folder = game.path();

    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto audio = std::make_unique<platform::AudioSystem>(
            platform::AudioOptions{platform::AudioOptions::Output::Recording, kTestSoundfont},
            testing_support::audioAdapters());
        audio->waitUntilReady();
        auto& media = audio->media();
        media.SendString("open " + folder + "\\bgm02.hmx type sequencer alias 2");
        media.SendString("open " + folder + "\\spon.wav type WAVEAUDIO alias SPON");
        media.SendString("open " + folder + "\\ga-n.wav type WAVEAUDIO alias ga-n");
        media.SendString("play 2");
        state.ResumeTiming();

        // The thread's own CPU time: the recording output renders on the calling thread.
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        for (int tenth = 0; tenth < 100; ++tenth) {  // as the host does: a little virtual time at a time
            if (tenth % 20 == 0) media.SendString("play SPON from 1 to 500");
            if (tenth == 10) media.SendString("play ga-n from 1 to 5000");
            audio->advance(100);
        }
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        cpuSeconds += static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
        benchmark::DoNotOptimize(audio->recording().data());

        state.PauseTiming();
        audio.reset();
        state.ResumeTiming();
    }
    state.counters["fraction_of_real_time"] = cpuSeconds / static_cast<double>(state.iterations()) / 10.0;
}
BENCHMARK(BM_TenSecondsOfMusicAndEffects)
    ->ArgName("legato")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
