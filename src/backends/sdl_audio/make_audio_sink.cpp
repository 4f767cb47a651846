// The one place that chooses the sound's output.

#include "backends/sdl_audio/audio_device.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/recording_sink.h"

namespace platform {

// The caller owns the sink it gets, which is never null.
std::unique_ptr<AudioSink> makeAudioSink(AudioOptions::Output output, Mixer& mixer) {
    switch (output) {
    case AudioOptions::Output::Device: return std::make_unique<AudioDevice>(mixer);
    case AudioOptions::Output::Recording: return std::make_unique<RecordingSink>(mixer);
    case AudioOptions::Output::Silent: break;
    }
    // Reached by the break for Silent, and also by a value that matches no case, so every path
    // returns a sink.
    return std::make_unique<SilentSink>();
}

}  // namespace platform
