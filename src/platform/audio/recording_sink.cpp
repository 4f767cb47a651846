/*
 * Turns the host's clock steps into 16-bit stereo samples, pulling the mixer in blocks until the
 * recording is as long as virtual time says.
 */
#include "platform/audio/recording_sink.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

int16_t toPcm16(float v) {
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lrintf(v * 32767.0f));
}

}  // namespace

void RecordingSink::advance(uint32_t ms) {
    mixer_.startLoading();
    mixer_.waitForWaitingMusic();
    virtualMs_ += ms;
    // Taken from the total time, so rounding does not add up: ten 1 ms steps end at 441 frames,
    // not 440.
    const uint64_t target = virtualMs_ * kMixRate / 1000;
    while (recordedFrames_ < target) {
        const int n = static_cast<int>(std::min<uint64_t>(Mixer::kBlockFrames, target - recordedFrames_));
        if (mixer_.render(scratch_.data(), n)) {
            for (int i = 0; i < n * 2; ++i) recording_.push_back(toPcm16(scratch_[static_cast<size_t>(i)]));
        } else {
            recording_.resize(recording_.size() + static_cast<size_t>(n) * 2, 0);
        }
        recordedFrames_ += static_cast<uint64_t>(n);
    }
}

}  // namespace platform
