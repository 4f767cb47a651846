#pragma once
// The recording: the mixer's stream rendered in virtual time, as the host's clock advances, so that a
// run sounds the same however fast the machine is (tests, --audio-out).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/audio/mixer.h"
#include "platform/audio/wave_file.h"

namespace platform {

class RecordingSink : public AudioSink {
public:
    explicit RecordingSink(Mixer& mixer) : mixer_(mixer) {}
    void start() override {}
    bool makesSound() const override { return true; }
    // Waits for the soundfont first when music is waiting for it, so that a recording does not depend on
    // how fast the disk is.
    void advance(uint32_t ms) override;
    AudioOptions::Output output() const override { return AudioOptions::Output::Recording; }
    const std::vector<int16_t>& recording() const override { return recording_; }
    bool streamTo(const std::string& path) override;
    bool finishStream() override;

private:
    Mixer& mixer_;
    std::vector<int16_t> recording_;  // when not streamed to a file
    std::unique_ptr<WaveFileWriter> file_;
    std::vector<int16_t> block_;
    uint64_t virtualMs_ = 0;
    uint64_t recordedFrames_ = 0;
    std::vector<float> scratch_ = std::vector<float>(Mixer::kBlockFrames * 2);
};

}  // namespace platform
