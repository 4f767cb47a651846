// Wave files decoded by SDL's wave reader and converted to the mixer's rate by SDL's audio stream.

#include <SDL.h>

#include <limits>

#include "backends/adapters.h"

namespace platform {

std::optional<WaveClip> decodeWave(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    if (!waveChunksFitTheFile(data, size)) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) return std::nullopt;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr) return std::nullopt;

    std::optional<WaveClip> result;
    const int bytesPerFrame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    // Rates far outside what any recording uses break the rate converter's buffer arithmetic.
    constexpr int kLowestRate = 1000, kHighestRate = 384000;
    if (bytesPerFrame > 0 && spec.freq >= kLowestRate && spec.freq <= kHighestRate) {
        const uint64_t sourceFrames = length / static_cast<uint64_t>(bytesPerFrame);
        const uint64_t outFrames = sourceFrames * kMixRate / static_cast<uint64_t>(spec.freq) + 1;
        if (outFrames <= uint64_t{kMaxWaveSeconds} * kMixRate) {
            SDL_AudioStream* stream =
                SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, kMixRate);
            if (stream != nullptr) {
                // The stream keeps back the last stretch of a resampled sound even when flushed: feed it
                // silence behind the sound and cut the result to the sound's own length.
                const int usable = static_cast<int>(sourceFrames * static_cast<uint64_t>(bytesPerFrame));
                std::vector<Uint8> padding(static_cast<size_t>(bytesPerFrame) * 4096, spec.silence);
                if (SDL_AudioStreamPut(stream, buffer, usable) == 0 &&
                    SDL_AudioStreamPut(stream, padding.data(), static_cast<int>(padding.size())) == 0 &&
                    SDL_AudioStreamFlush(stream) == 0) {
                    WaveClip clip;
                    const int available = SDL_AudioStreamAvailable(stream);
                    clip.samples.resize(static_cast<size_t>(available) / sizeof(float));
                    const int got = SDL_AudioStreamGet(stream, clip.samples.data(),
                                                       static_cast<int>(clip.samples.size() * sizeof(float)));
                    const size_t frames = static_cast<size_t>(sourceFrames * kMixRate / static_cast<uint64_t>(spec.freq));
                    if (got >= 0 && static_cast<size_t>(got) / sizeof(float) / 2 >= frames) {
                        clip.samples.resize(frames * 2);
                        result = std::move(clip);
                    }
                }
                SDL_FreeAudioStream(stream);
            }
        }
    }
    SDL_FreeWAV(buffer);
    return result;
}

}  // namespace platform
