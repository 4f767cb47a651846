// Raster operations against memcpy of the same bytes: the sprite pair (SRCPAINT then SRCAND over a
// 400 x 280 scene view), one full-client pattern step (MERGECOPY, 634 x 436, in place as the fade does)
// and a full-client SRCCOPY. Compare each blit's bytes per second with the memcpy next to it.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/surface.h"

using namespace platform;

namespace {

constexpr int kSceneW = 400, kSceneH = 280;
constexpr int kClientW = 634, kClientH = 436;

Surface noise(int w, int h, uint32_t seed) {
    Surface s(w, h);
    for (Pixel& p : s.pixels()) {
        seed = seed * 1664525u + 1013904223u;
        p = seed >> 8;
    }
    return s;
}

int64_t bytesOf(int w, int h) { return int64_t(w) * h * int64_t(sizeof(Pixel)); }

// Bytes written to the destination: the two sprite blits each write the whole scene view.
void BM_DrawSprite(benchmark::State& state) {
    Surface view = noise(kSceneW, kSceneH, 1), orImage = noise(kSceneW, kSceneH, 2), andImage = noise(kSceneW, kSceneH, 3);
    for (auto _ : state) {
        blit(view, 0, 0, kSceneW, kSceneH, orImage, 0, 0, SRCPAINT);
        blit(view, 0, 0, kSceneW, kSceneH, andImage, 0, 0, SRCAND);
        benchmark::DoNotOptimize(view.pixels().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * bytesOf(kSceneW, kSceneH));
}
BENCHMARK(BM_DrawSprite);

void BM_MemcpySprite(benchmark::State& state) {
    std::vector<Pixel> a(size_t(kSceneW) * kSceneH, 1), b(a.size(), 2), c(a.size(), 3);
    for (auto _ : state) {
        std::memcpy(a.data(), b.data(), a.size() * sizeof(Pixel));
        std::memcpy(a.data(), c.data(), a.size() * sizeof(Pixel));
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * bytesOf(kSceneW, kSceneH));
}
BENCHMARK(BM_MemcpySprite);

void BM_MergeCopyStep(benchmark::State& state) {
    Surface client = noise(kClientW, kClientH, 4);
    PatternBrush brush;
    for (size_t i = 0; i < brush.cell.size(); ++i) brush.cell[i] = i % 3 ? 0x00FFFFFF : 0;
    for (auto _ : state) {
        blit(client, 0, 0, kClientW, kClientH, client, 0, 0, MERGECOPY, &brush);
        benchmark::DoNotOptimize(client.pixels().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytesOf(kClientW, kClientH));
}
BENCHMARK(BM_MergeCopyStep);

// The wipe-in reads another surface: the same step with a separate source.
void BM_MergeCopyFromMaster(benchmark::State& state) {
    Surface client = noise(kClientW, kClientH, 5), master = noise(kClientW, kClientH, 6);
    PatternBrush brush;
    for (size_t i = 0; i < brush.cell.size(); ++i) brush.cell[i] = i % 3 ? 0x00FFFFFF : 0;
    for (auto _ : state) {
        blit(client, 0, 0, kClientW, kClientH, master, 0, 0, MERGECOPY, &brush);
        benchmark::DoNotOptimize(client.pixels().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytesOf(kClientW, kClientH));
}
BENCHMARK(BM_MergeCopyFromMaster);

void BM_SrcCopy(benchmark::State& state) {
    Surface client = noise(kClientW, kClientH, 7), master = noise(kClientW, kClientH, 8);
    for (auto _ : state) {
        blit(client, 0, 0, kClientW, kClientH, master, 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(client.pixels().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytesOf(kClientW, kClientH));
}
BENCHMARK(BM_SrcCopy);

void BM_MemcpyClient(benchmark::State& state) {
    std::vector<Pixel> a(size_t(kClientW) * kClientH, 1), b(a.size(), 2);
    for (auto _ : state) {
        std::memcpy(a.data(), b.data(), a.size() * sizeof(Pixel));
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytesOf(kClientW, kClientH));
}
BENCHMARK(BM_MemcpyClient);

}  // namespace
