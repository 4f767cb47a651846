#pragma once
// Where the mixer's stream goes: the audio device, a recording in virtual time, or nowhere. One sink is
// chosen when the audio system is made; the rest of the program does not ask which.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"

namespace platform {

class Mixer;

class AudioSink {
public:
    virtual ~AudioSink() = default;  // stops taking the mixer's stream
    // Once, before the synthesizer is loaded: opens what the sink plays through.
    virtual void start() = 0;
    // Whether what the mixer makes is heard or kept; false for no output and for a device that did not open.
    virtual bool makesSound() const = 0;
    // ms of virtual time have passed: the recording renders them; the others run on real time.
    virtual void advance(uint32_t ms) = 0;
    virtual AudioOptions::Output output() const = 0;
    // Interleaved stereo at 44.1 kHz, 16-bit, from the start; empty but for the recording.
    virtual const std::vector<int16_t>& recording() const {
        static const std::vector<int16_t> none;
        return none;
    }
    // The recording written to a wave file as it is rendered instead of kept; false when the file cannot
    // be made, or for a sink that records nothing. finishStream: whether all of it was written.
    virtual bool streamTo(const std::string&) { return false; }
    virtual bool finishStream() { return false; }
};

// Nothing plays.
class SilentSink : public AudioSink {
public:
    void start() override {}
    bool makesSound() const override { return false; }
    void advance(uint32_t) override {}
    AudioOptions::Output output() const override { return AudioOptions::Output::Silent; }
};

}  // namespace platform
