#pragma once
// The audio device as a sink: SDL's audio part only (the video part would load drivers the sound does not
// need). A thread of ours renders ahead into a ring that the device's callback copies from.

#include <SDL.h>

#include <atomic>
#include <thread>

#include "platform/audio/audio_sink.h"
#include "platform/audio/frame_ring.h"
#include "platform/audio/mixer.h"

namespace platform {

class AudioDevice : public AudioSink {
public:
    explicit AudioDevice(Mixer& mixer) : mixer_(mixer) {}
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the device and starts the mixing thread; when no device opens, says so and stays silent.
    void start() override;
    bool makesSound() const override { return !failed_; }
    void advance(uint32_t) override {}
    AudioOptions::Output output() const override {
        return failed_ ? AudioOptions::Output::Silent : AudioOptions::Output::Device;
    }

private:
    SDL_AudioDeviceID openDevice();
    void mixLoop();
    static void SDLCALL audioCallback(void* user, Uint8* stream, int len);

    Mixer& mixer_;
    std::atomic<bool> failed_{false};
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;  // the mixing thread's, once it runs
    FrameRing ring_;
    int prepareFrames_ = Mixer::kMusicChunkFrames;  // grows to what this machine renders in time
    std::thread thread_;
};

}  // namespace platform
