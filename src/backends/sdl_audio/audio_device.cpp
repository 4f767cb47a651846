#include "backends/sdl_audio/audio_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/diagnostics.h"

namespace platform {

namespace {

constexpr int kDeviceFrames = 1024;  // the audio device's buffer (23 ms)
// The thread sleeps until the device has taken the ring down to kRingLow frames (a device buffer, 23 ms
// left), then fills it up to kRingTarget (70 ms) and sleeps again: about 20 wake-ups a second. Polling
// every few milliseconds cost more than the mixing between them.
constexpr size_t kRingLow = kDeviceFrames;
constexpr size_t kRingTarget = 3 * kDeviceFrames;
static_assert(kRingTarget <= FrameRing::kFrames);
constexpr double kPrepareBudgetMs = 1000.0 * kRingTarget / kMixRate / 4;
// An open audio device costs CPU even when it plays silence: let it go after this long without sound
// and open it again for the next sound.
constexpr auto kDeviceIdleClose = std::chrono::seconds(3);

// libasound writes its own complaints straight to standard error when there is no sound card; the
// reason also comes back through SDL_GetError, which is what we report, on one line.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }

private:
    int saved_ = -1;
};

}  // namespace

void AudioDevice::start() {
    // On the calling thread: the drivers print to standard error, which is quieted meanwhile. Opening the
    // device (a sound server connection) can take longer than drawing the window.
    {
        QuietStderr quiet;
        subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (subsystem_) device_ = openDevice();
    }
    if (device_ == 0) {
        diagnosticf("no audio device (%s); the game runs without sound", SDL_GetError());
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        failed_ = true;
        return;
    }
    thread_ = std::thread([this] { mixLoop(); });
}

AudioDevice::~AudioDevice() {
    mixer_.stop();
    if (thread_.joinable()) thread_.join();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioDeviceID AudioDevice::openDevice() {
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &AudioDevice::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    return device;
}

void AudioDevice::mixLoop() {
    std::vector<float> block(Mixer::kBlockFrames * 2);
    while (!mixer_.stopped()) {
        if (!mixer_.active()) {
            if (device_ == 0) {
                mixer_.waitUntilActive(std::nullopt);
            } else if (!mixer_.waitUntilActive(kDeviceIdleClose) && !mixer_.stopped()) {
                SDL_CloseAudioDevice(device_);
                device_ = 0;
                ring_.clear();
            }
            continue;
        }
        if (device_ == 0) {
            device_ = openDevice();
            if (device_ == 0) {
                // Nothing will be heard again: the thread has no more to do.
                diagnosticf("the audio device cannot be opened again (%s); sound is off", SDL_GetError());
                return;
            }
        }
        const size_t ahead = ring_.readable();
        if (ahead > kRingLow) {
            std::this_thread::sleep_for(std::chrono::microseconds((ahead - kRingLow) * 1'000'000 / kMixRate));
            continue;
        }
        while (ring_.readable() + Mixer::kBlockFrames <= kRingTarget) {
            if (!mixer_.render(block.data(), Mixer::kBlockFrames)) break;  // the sound was closed meanwhile
            ring_.write(block.data(), Mixer::kBlockFrames);
        }
        // With the ring full the device has 70 ms to play: the time to render the music far ahead, in one
        // large call, rather than in smaller ones while the ring runs low. As far as a quarter of that
        // lasts on this machine, so that a slow one never lets the ring run dry.
        const auto begin = std::chrono::steady_clock::now();
        if (const int rendered = mixer_.prepareMusic(prepareFrames_); rendered > 0) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            prepareFrames_ = Mixer::prepareFramesWithin(ms / rendered, kPrepareBudgetMs);
        }
    }
}

// Runs on the audio device's thread: copies what the mixer has ready, never waits and never allocates.
void SDLCALL AudioDevice::audioCallback(void* user, Uint8* stream, int len) {
    auto* device = static_cast<AudioDevice*>(user);
    const size_t frames = static_cast<size_t>(len) / (2 * sizeof(float));
    auto* out = reinterpret_cast<float*>(stream);
    const size_t got = device->ring_.read(out, frames);
    if (got < frames) std::memset(out + got * 2, 0, (frames - got) * 2 * sizeof(float));
}

}  // namespace platform
