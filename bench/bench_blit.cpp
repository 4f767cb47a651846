// Raster operations against the memory operation that moves the same bytes the same way:
//   in place (a pattern step of a fade, NOTSRCCOPY on itself): one buffer read and written, against a
//     memmove within one buffer of the same size;
//   copies (a wipe-in step from another surface, SRCCOPY, the sprite pair): a source read and a destination
//     written, against a memcpy between two buffers of the same size.
// Each runs warm (the same buffers every time, in the cache) and cold (the next of a ring of buffers of
// 64 MB together, far larger than the last-level cache, so each time they come from memory).
// Counters: ratio = the memory operation's time / the raster operation's time (1.0: as fast as it; the goal
// for the in-place steps is 0.8 or more), op_GBps and base_GBps (bytes written per second).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/surface/surface.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSceneW = 400, kSceneH = 280;
constexpr int kClientW = 634, kClientH = 436;
constexpr size_t kColdBytes = size_t(64) << 20;

Surface noise(int w, int h, uint32_t seed) {
    Surface s(w, h);
    for (Pixel& p : s.pixels()) {
        seed = seed * 1664525u + 1013904223u;
        p = seed >> 8;
    }
    return s;
}

PatternBrush stepBrush() {
    PatternBrush brush;
    for (size_t i = 0; i < brush.cell.size(); ++i) brush.cell[i] = i % 3 ? 0x00FFFFFF : 0;
    return brush;
}

// How many sets of buffers of this size the run cycles through: one warm, enough for 64 MB cold.
size_t ringSize(bool cold, size_t bytesPerSet) { return cold ? std::max<size_t>(2, kColdBytes / bytesPerSet) : 1; }

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Times op(i) and base(i) alternately, each over the i-th set of the ring, and reports their ratio.
template <class Op, class Base>
void compare(benchmark::State& state, size_t ring, int64_t bytesWritten, Op op, Base base) {
    double opSeconds = 0, baseSeconds = 0;
    size_t i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        op(i);
        benchmark::ClobberMemory();
        opSeconds += since(t0);
        t0 = Clock::now();
        base(i);
        benchmark::ClobberMemory();
        baseSeconds += since(t0);
        i = (i + 1) % ring;
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = baseSeconds / opSeconds;
    state.counters["op_GBps"] = double(bytesWritten) * n / opSeconds / 1e9;
    state.counters["base_GBps"] = double(bytesWritten) * n / baseSeconds / 1e9;
}

// One buffer per set, read and written in place.
template <class Step>
void inPlace(benchmark::State& state, int w, int h, Step step) {
    const bool cold = state.range(0) != 0;
    const size_t bytes = size_t(w) * size_t(h) * sizeof(Pixel);
    const size_t ring = ringSize(cold, 2 * bytes);
    std::vector<Surface> surfaces;
    std::vector<std::vector<Pixel>> buffers;
    for (size_t i = 0; i < ring; ++i) {
        surfaces.push_back(noise(w, h, uint32_t(i + 1)));
        buffers.emplace_back(size_t(w) * size_t(h), Pixel(i));
    }
    compare(
        state, ring, int64_t(bytes), [&](size_t i) { step(surfaces[i]); },
        [&](size_t i) {
            // Every byte read and written once within the one buffer (a move by one pixel, as memmove does
            // nothing for a move onto itself).
            Pixel* p = buffers[i].data();
            std::memmove(p, p + 1, bytes - sizeof(Pixel));
            benchmark::DoNotOptimize(p);
        });
}

// A source and a destination per set.
template <class Step>
void copied(benchmark::State& state, int w, int h, int writes, Step step) {
    const bool cold = state.range(0) != 0;
    const size_t bytes = size_t(w) * size_t(h) * sizeof(Pixel);
    const size_t ring = ringSize(cold, 4 * bytes);
    std::vector<Surface> from, to;
    std::vector<std::vector<Pixel>> a, b;
    for (size_t i = 0; i < ring; ++i) {
        from.push_back(noise(w, h, uint32_t(2 * i + 1)));
        to.push_back(noise(w, h, uint32_t(2 * i + 2)));
        a.emplace_back(size_t(w) * size_t(h), Pixel(i));
        b.emplace_back(size_t(w) * size_t(h), Pixel(i + 1));
    }
    compare(
        state, ring, int64_t(bytes) * writes, [&](size_t i) { step(to[i], from[i]); },
        [&](size_t i) {
            for (int k = 0; k < writes; ++k) std::memcpy(a[i].data(), b[i].data(), bytes);
            benchmark::DoNotOptimize(a[i].data());
        });
}

// The fade's pattern step: MERGECOPY of the scene view onto itself.
void BM_InPlaceMergeCopy(benchmark::State& state) {
    const PatternBrush brush = stepBrush();
    inPlace(state, kClientW, kClientH,
            [&](Surface& s) { blit(s, 0, 0, kClientW, kClientH, s, 0, 0, MERGECOPY, &brush); });
}
BENCHMARK(BM_InPlaceMergeCopy)->ArgName("cold")->Arg(0)->Arg(1);

// The inverted step of the wipe-in's brush, on a whole surface.
void BM_InPlaceNot(benchmark::State& state) {
    inPlace(state, kClientW, kClientH, [](Surface& s) { blit(s, 0, 0, kClientW, kClientH, s, 0, 0, NOTSRCCOPY); });
}
BENCHMARK(BM_InPlaceNot)->ArgName("cold")->Arg(0)->Arg(1);

// The wipe-in's step: MERGECOPY from another surface.
void BM_CopyMergeCopy(benchmark::State& state) {
    const PatternBrush brush = stepBrush();
    copied(state, kClientW, kClientH, 1,
           [&](Surface& d, const Surface& s) { blit(d, 0, 0, kClientW, kClientH, s, 0, 0, MERGECOPY, &brush); });
}
BENCHMARK(BM_CopyMergeCopy)->ArgName("cold")->Arg(0)->Arg(1);

void BM_CopySrcCopy(benchmark::State& state) {
    copied(state, kClientW, kClientH, 1,
           [](Surface& d, const Surface& s) { blit(d, 0, 0, kClientW, kClientH, s, 0, 0, SRCCOPY); });
}
BENCHMARK(BM_CopySrcCopy)->ArgName("cold")->Arg(0)->Arg(1);

// The sprite pair over the scene view: SRCPAINT then SRCAND, each writing it whole (two memcpy).
void BM_CopySpritePair(benchmark::State& state) {
    copied(state, kSceneW, kSceneH, 2, [](Surface& d, const Surface& s) {
        blit(d, 0, 0, kSceneW, kSceneH, s, 0, 0, SRCPAINT);
        blit(d, 0, 0, kSceneW, kSceneH, s, 0, 0, SRCAND);
    });
}
BENCHMARK(BM_CopySpritePair)->ArgName("cold")->Arg(0)->Arg(1);

}  // namespace
