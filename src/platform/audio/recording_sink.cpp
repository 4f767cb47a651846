/*
 * Virtual time drives the mixer: each advance pulls blocks until as many frames exist as the
 * elapsed time calls for. The samples collect in memory until streamTo opens a file, which takes
 * them over along with the later blocks.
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

bool RecordingSink::streamTo(const std::string& path) {
    auto file = std::make_unique<WaveFileWriter>();
    if (!file->open(path)) return false;
    file->append(recording_.data(), recording_.size());  // what came before, if anything did
    recording_ = {};
    file_ = std::move(file);
    return true;
}

bool RecordingSink::finishStream() {
    if (!file_) return false;
    const bool ok = file_->close();
    file_.reset();
    return ok;
}

void RecordingSink::advance(uint32_t ms) {
    mixer_.startLoading();
    mixer_.waitForWaitingMusic();
    virtualMs_ += ms;
    // Worked out from the total time, so fractions of a frame are not lost: ten calls of 1 ms end
    // at 441 frames, where 44 for each would give 440.
    const uint64_t target = virtualMs_ * kMixRate / 1000;
    while (recordedFrames_ < target) {
        const int n = static_cast<int>(std::min<uint64_t>(Mixer::kBlockFrames, target - recordedFrames_));
        block_.assign(static_cast<size_t>(n) * 2, 0);
        if (mixer_.render(scratch_.data(), n))
            for (size_t i = 0; i < block_.size(); ++i) block_[i] = toPcm16(scratch_[i]);
        if (file_) file_->append(block_.data(), block_.size());
        else recording_.insert(recording_.end(), block_.begin(), block_.end());
        recordedFrames_ += static_cast<uint64_t>(n);
    }
}

}  // namespace platform
