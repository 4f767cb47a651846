#pragma once
// The mixer: the media devices' sounds (one MIDI output, any number of waves) put into one 44.1 kHz
// stereo stream for whichever sink takes it. The synthesizer is loaded on a thread of its own; pieces
// played before it is ready start when it is.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/media_control.h"
#include "platform/audio/synthesizer.h"

namespace platform {

class Mixer : public MediaBackend {
public:
    // What the sinks render at a time, at most.
    static constexpr int kBlockFrames = 512;
    // The synthesizer renders this much at a time (93 ms), ahead of the sinks, which take the music from it
    // in their own blocks: a call after a sleep costs about as much again as its rendering, its caches gone
    // cold, so fewer and larger calls cost less. The effects are still mixed in as each block is made.
    static constexpr int kMusicChunkFrames = 4096;
    // The most prepareMusic renders at a time (372 ms): at 4096 frames a call the mixing thread of the
    // device cost 2.65-2.85 % of a core for the title's piece, at 16384 2.3-2.6 %.
    static constexpr int kMusicPrepareFrames = 16384;

    // loadSynth blocks; it runs on the loader thread and may return nullptr (no music then).
    explicit Mixer(std::function<std::unique_ptr<Synthesizer>()> loadSynth);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    std::unique_ptr<MediaDevice> openSequencer(std::vector<uint8_t> smf) override;
    std::unique_ptr<MediaDevice> openWave(WaveClip clip) override;

    // Starts loading the synthesizer in the background; later calls do nothing.
    void startLoading();
    // No synthesizer will be loaded (nothing would hear it): music stays silent, and nobody waits for it.
    void withoutMusic();
    // Until the synthesizer is loaded or given up on.
    void waitUntilReady();
    // Whether MIDI can sound; waits like waitUntilReady.
    bool musicAvailable();
    // Until the synthesizer is ready, when a piece is waiting for it; at once otherwise.
    void waitForWaitingMusic();

    // Each stream's volume, 0 (silent) to 100 (as rendered); see volumeGain.
    void setVolumes(int music, int sound);
    // The gain of a volume setting: (volume / 100)², so that 50 is -12 dB, which a listener hears as about
    // half as loud, and the lower settings still make a difference.
    static float volumeGain(int volume);

    // Mixes the next frames (interleaved left, right) into out; false, with nothing written, when nothing
    // plays (the synthesizer is not pulled then).
    bool render(float* out, int frames);
    // Renders the music further ahead, frames (at most kMusicPrepareFrames) at once, when less than
    // kMusicChunkFrames of it is left: for a sink whose device has enough to play meanwhile, so that render
    // seldom has to. Returns the frames rendered (0: enough was ahead, or nothing plays).
    int prepareMusic(int frames = kMusicPrepareFrames);
    // The most prepareMusic should render at once, kMusicChunkFrames doubled while it fits: where rendering
    // takes msPerFrame, a call within budgetMs (the device's ring must not run dry meanwhile, and the user
    // interface waits that long for the mixer's lock when it sends a command then).
    static int prepareFramesWithin(double msPerFrame, double budgetMs);
    bool active();
    // Until something plays, stop() is called or the timeout (none: no limit) passes; whether something plays.
    bool waitUntilActive(std::optional<std::chrono::milliseconds> timeout);
    // Ends every waitUntilActive, now and from now on: the sink is going.
    void stop();
    bool stopped();

    // The media devices' side.
    int32_t playSequence(int id, std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs);
    void closeSequence(int id);
    int32_t playWave(int id, std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs);
    void closeWave(int id);

private:
    struct Sequence {
        std::vector<uint8_t> smf;
        std::unique_ptr<SynthPiece> piece;
        bool wanted = false;  // played; starts when the synthesizer is ready
    };
    struct Wave {
        std::shared_ptr<const WaveClip> clip;
        size_t position = 0;
        size_t end = 0;
        bool playing = false;
    };

    void load();
    void limitMusic(float* samples, int frames);
    // Renders frames more after what is left ahead (at most kMusicChunkFrames).
    void renderMusicLocked(int frames);
    void dropMusicAheadLocked() { aheadPos_ = aheadEnd_ = 0; }
    void startPieceLocked(Sequence& s);
    void dropPieceLocked(Sequence& s);
    bool currentPlayingLocked();
    bool synthBusyLocked();
    bool activeLocked();

    std::function<std::unique_ptr<Synthesizer>()> loadSynth_;
    std::mutex mutex_;
    std::condition_variable wake_;  // something to play, the synthesizer ready, or stop
    std::map<int, Sequence> sequences_;
    std::map<int, Wave> waves_;
    int nextId_ = 1;
    int currentSequence_ = 0;  // the sequence that owns the synthesizer (one MIDI output)
    std::unique_ptr<Synthesizer> synth_;
    int synthTail_ = 0;
    float musicGain_ = 1.0f;
    float soundGain_ = 1.0f;
    std::vector<float> musicAhead_ = std::vector<float>(size_t(kMusicChunkFrames + kMusicPrepareFrames) * 2);
    int aheadPos_ = 0;  // the frames of musicAhead_ from here to aheadEnd_ are still to be mixed
    int aheadEnd_ = 0;
    float limiterCut_ = 0.0f;  // how much of the music is taken off while a loud passage is held under full scale
    bool ready_ = false;
    bool stopped_ = false;
    std::once_flag loading_;
    std::thread loader_;
};

}  // namespace platform
