// One Timer2 tick of each transition mode on the full client area, against a plain copy of the same bytes.
// Each benchmark reports tick_us and copy_ratio (the tick's time over a memcpy of every surface the step
// writes); the goal is a tick well under 1 ms, against the timer's 80 ms period.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "../tests/test_adapters.h"
#include "platform/files/files.h"
#include "platform/window/headless_host.h"
#include "platform/text/text_codec.h"
#include "shell/frmTextLoad.h"

namespace {

using Clock = std::chrono::steady_clock;

// A started window in a scratch folder (start-up creates the flag and scenario files there).
struct Window {
    std::filesystem::path folder;
    platform::HeadlessHost host{false, {}, testing_support::adapters()};
    std::unique_ptr<morvane::frmTextLoad> form;
    Window() {
        char pattern[] = "/tmp/morvane-bench-XXXXXX";
        folder = mkdtemp(pattern);
        form = std::make_unique<morvane::frmTextLoad>(host, morvane::GamePaths{platform::fromUtf8(folder.string())});
        form->Form_Load();
        form->Timer3.setEnabled(false);
        platform::Surface picture(form->MainPicture.ScaleWidth(), form->MainPicture.ScaleHeight());
        uint32_t seed = 7;
        for (platform::Pixel& p : picture.pixels()) p = (seed = seed * 1664525u + 1013904223u) >> 8;
        form->Master.setPicture(std::make_shared<const platform::Surface>(picture));
    }
    ~Window() {
        form.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Nanoseconds of one memcpy of the given number of bytes, averaged.
double copyNs(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    constexpr int kRounds = 200;
    const auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        std::memcpy(a.data(), b.data(), bytes);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kRounds;
}

void runTick(benchmark::State& state, uint8_t running) {
    Window w;
    morvane::frmTextLoad& f = *w.form;
    size_t bytes = f.MainPicture.backBuffer().pixels().size() * sizeof(platform::Pixel);
    if (running == 15) bytes += f.Form.surface().pixels().size() * sizeof(platform::Pixel);
    double totalNs = 0;
    for (auto _ : state) {
        f.FadeMode = running;
        f.FadeStep = int16_t(state.iterations() % 16);
        const auto t0 = Clock::now();
        f.Timer2_Timer();
        totalNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(f.MainPicture.backBuffer().pixels().data());
    }
    const double tickNs = totalNs / double(state.iterations());
    state.counters["tick_us"] = tickNs / 1000.0;
    state.counters["copy_ratio"] = tickNs / copyNs(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_FadeOutTick(benchmark::State& state) { runTick(state, 12); }
void BM_WipeInTick(benchmark::State& state) { runTick(state, 14); }
void BM_EndFadeTick(benchmark::State& state) { runTick(state, 15); }

}  // namespace

BENCHMARK(BM_FadeOutTick);
BENCHMARK(BM_WipeInTick);
BENCHMARK(BM_EndFadeTick);
