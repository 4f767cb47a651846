#pragma once
// Stereo float frames handed from the thread that mixes to the audio device's callback.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

namespace platform {

// Single producer, single consumer; the counts grow without bound and are reduced modulo the capacity,
// so neither side ever waits for the other.
class FrameRing {
public:
    static constexpr size_t kFrames = 4096;  // a power of two

    size_t readable() const { return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire); }

    // The producer; never more than kFrames - readable() frames at a time.
    void write(const float* frames, size_t n) {
        size_t w = written_.load(std::memory_order_relaxed);
        for (size_t i = 0; i < n; ++i) {
            size_t slot = (w + i) & (kFrames - 1);
            data_[slot * 2] = frames[i * 2];
            data_[slot * 2 + 1] = frames[i * 2 + 1];
        }
        written_.store(w + n, std::memory_order_release);
    }

    // The consumer: up to n frames, as many as there are; returns how many.
    size_t read(float* out, size_t n) {
        size_t r = read_.load(std::memory_order_relaxed);
        size_t available = written_.load(std::memory_order_acquire) - r;
        n = std::min(n, available);
        for (size_t i = 0; i < n; ++i) {
            size_t slot = (r + i) & (kFrames - 1);
            out[i * 2] = data_[slot * 2];
            out[i * 2 + 1] = data_[slot * 2 + 1];
        }
        read_.store(r + n, std::memory_order_release);
        return n;
    }

    // Only while nobody reads it.
    void clear() { read_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed); }

private:
    std::array<float, kFrames * 2> data_{};
    std::atomic<size_t> written_{0};
    std::atomic<size_t> read_{0};
};

}  // namespace platform
