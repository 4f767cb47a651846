#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// After the last voice has ended the reverb still rings; pull the synthesizer this long, then stop
// pulling it so that a finished track costs nothing.
constexpr int kSynthTailFrames = kMixRate * 3 / 2;

// The synthesizer is set loud enough to sit beside the wave effects; the odd loud chord of a dense piece
// is held just under full scale (-1 dB) instead of clipping, and let go over about 100 ms.
constexpr float kLimitCeiling = 0.89f;
const float kLimitKeep = std::exp(-1.0f / (0.1f * kMixRate));  // per frame

class SequencerDevice : public MediaDevice {
public:
    SequencerDevice(Mixer& mixer, int id) : mixer_(mixer), id_(id) {}
    ~SequencerDevice() override { mixer_.closeSequence(id_); }
    int32_t play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) override {
        return mixer_.playSequence(id_, fromMs, toMs);
    }

private:
    Mixer& mixer_;
    int id_;
};

class WaveDevice : public MediaDevice {
public:
    WaveDevice(Mixer& mixer, int id) : mixer_(mixer), id_(id) {}
    ~WaveDevice() override { mixer_.closeWave(id_); }
    int32_t play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) override {
        return mixer_.playWave(id_, fromMs, toMs);
    }

private:
    Mixer& mixer_;
    int id_;
};

}  // namespace

Mixer::Mixer(std::function<std::unique_ptr<Synthesizer>()> loadSynth) : loadSynth_(std::move(loadSynth)) {}

Mixer::~Mixer() {
    if (loader_.joinable()) loader_.join();
    // The pieces before the synthesizer they play on.
    for (auto& [id, s] : sequences_) dropPieceLocked(s);
    synth_.reset();
}

void Mixer::startLoading() {
    // A large soundfont takes seconds to load: nothing waits for it but the music.
    std::call_once(loading_, [this] { loader_ = std::thread([this] { load(); }); });
}

void Mixer::load() {
    std::unique_ptr<Synthesizer> synth = loadSynth_();
    {
        std::lock_guard lock(mutex_);
        synth_ = std::move(synth);
        if (synth_) {
            // The pieces opened so far may select instruments the music folder's do not.
            for (const auto& [id, s] : sequences_) synth_->addPresets(s.smf);
            if (currentSequence_ != 0) {
                Sequence& s = sequences_.at(currentSequence_);
                if (s.wanted && !s.piece) startPieceLocked(s);
            }
        }
        ready_ = true;
    }
    wake_.notify_all();
}

void Mixer::withoutMusic() {
    {
        std::lock_guard lock(mutex_);
        ready_ = true;
    }
    wake_.notify_all();
}

void Mixer::waitUntilReady() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return ready_; });
}

bool Mixer::musicAvailable() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return ready_; });
    return synth_ != nullptr;
}

void Mixer::waitForWaitingMusic() {
    std::unique_lock lock(mutex_);
    if (!ready_ && currentSequence_ != 0) wake_.wait(lock, [this] { return ready_; });
}

std::unique_ptr<MediaDevice> Mixer::openSequencer(std::vector<uint8_t> smf) {
    std::lock_guard lock(mutex_);
    if (synth_) synth_->addPresets(smf);
    int id = nextId_++;
    sequences_[id].smf = std::move(smf);
    return std::make_unique<SequencerDevice>(*this, id);
}

std::unique_ptr<MediaDevice> Mixer::openWave(WaveClip clip) {
    auto shared = std::make_shared<const WaveClip>(std::move(clip));
    std::lock_guard lock(mutex_);
    int id = nextId_++;
    waves_[id].clip = std::move(shared);
    return std::make_unique<WaveDevice>(*this, id);
}

void Mixer::startPieceLocked(Sequence& s) {
    dropMusicAheadLocked();  // the piece starts with the next block, not after what was rendered ahead
    s.piece = synth_->start(s.smf);
    if (s.piece) synthTail_ = kSynthTailFrames;
}

void Mixer::dropPieceLocked(Sequence& s) {
    s.piece.reset();
    s.wanted = false;
}

int32_t Mixer::playSequence(int id, std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) {
    if (fromMs || toMs) return kMediaUnsupported;
    {
        std::lock_guard lock(mutex_);
        Sequence& s = sequences_.at(id);
        if (s.piece) return kMediaOk;   // playing, or at its end: from there nothing is left to play
        if (s.wanted) return kMediaOk;  // waiting for the synthesizer
        // One MIDI output: the track that plays last takes it.
        if (currentSequence_ != 0 && currentSequence_ != id) {
            dropPieceLocked(sequences_.at(currentSequence_));
            if (synth_) synth_->allSoundsOff();
            dropMusicAheadLocked();  // what was rendered ahead is silenced too
        }
        currentSequence_ = id;
        s.wanted = true;
        if (synth_) startPieceLocked(s);
    }
    wake_.notify_all();
    return kMediaOk;
}

void Mixer::closeSequence(int id) {
    std::lock_guard lock(mutex_);
    auto it = sequences_.find(id);
    if (it == sequences_.end()) return;
    dropPieceLocked(it->second);
    if (id == currentSequence_) {
        currentSequence_ = 0;
        if (synth_) synth_->allSoundsOff();
        dropMusicAheadLocked();  // what was rendered ahead is silenced too
    }
    sequences_.erase(it);
}

int32_t Mixer::playWave(int id, std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) {
    {
        std::lock_guard lock(mutex_);
        Wave& w = waves_.at(id);
        auto range = wavePlayRange(w.clip->frames(), w.position, fromMs, toMs);
        if (!range) return kMediaOutOfRange;
        w.position = range->begin;
        w.end = range->end;
        w.playing = w.position < w.end;
    }
    wake_.notify_all();
    return kMediaOk;
}

void Mixer::closeWave(int id) {
    std::shared_ptr<const WaveClip> release;  // freed outside the lock
    std::lock_guard lock(mutex_);
    auto it = waves_.find(id);
    if (it == waves_.end()) return;
    release = std::move(it->second.clip);
    waves_.erase(it);
}

bool Mixer::currentPlayingLocked() {
    if (currentSequence_ == 0) return false;
    const Sequence& s = sequences_.at(currentSequence_);
    return s.piece && s.piece->playing();
}

bool Mixer::synthBusyLocked() { return synth_ && (synthTail_ > 0 || currentPlayingLocked()); }

bool Mixer::activeLocked() {
    if (aheadPos_ < aheadEnd_ || synthBusyLocked()) return true;
    for (const auto& [id, w] : waves_)
        if (w.playing) return true;
    return false;
}

bool Mixer::active() {
    std::lock_guard lock(mutex_);
    return activeLocked();
}

float Mixer::volumeGain(int volume) {
    const float v = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
    return v * v;
}

void Mixer::setVolumes(int music, int sound) {
    std::lock_guard lock(mutex_);
    musicGain_ = volumeGain(music);
    soundGain_ = volumeGain(sound);
}

void Mixer::limitMusic(float* samples, int frames) {
    const size_t n = 2 * static_cast<size_t>(frames);
    if (limiterCut_ == 0.0f) {
        float peak = 0;
        for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(samples[i]));
        if (peak <= kLimitCeiling) return;  // the usual case: the music passes untouched
    }
    for (size_t i = 0; i < n; i += 2) {
        const float peak = std::max(std::abs(samples[i]), std::abs(samples[i + 1]));
        const float wanted = peak > kLimitCeiling ? 1.0f - kLimitCeiling / peak : 0.0f;
        // The cut is kept rather than the gain: near a gain of 1 float could not hold the small steps back.
        limiterCut_ = std::max(wanted, limiterCut_ * kLimitKeep);
        if (limiterCut_ < 1e-4f) limiterCut_ = 0.0f;  // -0.001 dB: done
        samples[i] *= 1.0f - limiterCut_;
        samples[i + 1] *= 1.0f - limiterCut_;
    }
}

void Mixer::renderMusicLocked(int frames) {
    const int left = aheadEnd_ - aheadPos_;
    float* const ahead = musicAhead_.data();
    if (left > 0 && aheadPos_ > 0)
        std::memmove(ahead, ahead + 2 * static_cast<size_t>(aheadPos_),
                     sizeof(float) * 2 * static_cast<size_t>(left));
    float* const fresh = ahead + 2 * static_cast<size_t>(left);
    synth_->render(fresh, frames);
    limitMusic(fresh, frames);
    if (currentPlayingLocked() || synth_->activeVoices() > 0)
        synthTail_ = kSynthTailFrames;
    else
        synthTail_ = std::max(0, synthTail_ - frames);
    aheadPos_ = 0;
    aheadEnd_ = left + frames;
}

int Mixer::prepareMusic(int frames) {
    frames = std::clamp(frames, 1, kMusicPrepareFrames);
    std::lock_guard lock(mutex_);
    if (aheadEnd_ - aheadPos_ >= kMusicChunkFrames || !synthBusyLocked()) return 0;
    renderMusicLocked(frames);
    return frames;
}

int Mixer::prepareFramesWithin(double msPerFrame, double budgetMs) {
    int frames = kMusicChunkFrames;
    while (frames * 2 <= kMusicPrepareFrames && msPerFrame * frames * 2 <= budgetMs) frames *= 2;
    return frames;
}

bool Mixer::render(float* out, int frames) {
    std::lock_guard lock(mutex_);
    if (!activeLocked()) return false;
    int done = 0;
    while (done < frames) {
        if (aheadPos_ == aheadEnd_) {
            if (!synthBusyLocked()) break;
            renderMusicLocked(kMusicChunkFrames);
        }
        const int n = std::min(frames - done, aheadEnd_ - aheadPos_);
        const float* src = musicAhead_.data() + 2 * static_cast<size_t>(aheadPos_);
        float* dst = out + 2 * static_cast<size_t>(done);
        for (int i = 0; i < n * 2; ++i) dst[i] = src[i] * musicGain_;
        aheadPos_ += n;
        done += n;
    }
    if (done < frames) std::memset(out + 2 * done, 0, sizeof(float) * 2 * static_cast<size_t>(frames - done));
    for (auto& [id, w] : waves_) {
        if (!w.playing) continue;
        size_t n = std::min(static_cast<size_t>(frames), w.end - w.position);
        const float* src = w.clip->samples.data() + w.position * 2;
        for (size_t i = 0; i < n * 2; ++i) out[i] += src[i] * soundGain_;
        w.position += n;
        if (w.position >= w.end) w.playing = false;
    }
    return true;
}

bool Mixer::waitUntilActive(std::optional<std::chrono::milliseconds> timeout) {
    std::unique_lock lock(mutex_);
    const auto done = [this] { return stopped_ || activeLocked(); };
    if (timeout)
        wake_.wait_for(lock, *timeout, done);
    else
        wake_.wait(lock, done);
    return activeLocked();
}

void Mixer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool Mixer::stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
}

}  // namespace platform
