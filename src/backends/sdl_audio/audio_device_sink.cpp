/*
 * Hands out the SDL device as a plain AudioSink.
 */
#include "backends/adapters.h"
#include "backends/sdl_audio/audio_device.h"

namespace platform {

// The sink keeps a reference, so the mixer must outlive it.
std::unique_ptr<AudioSink> openAudioDevice(Mixer& mixer) { return std::make_unique<AudioDevice>(mixer); }

}  // namespace platform
