#include "platform/audio/audio_system.h"
#include "backends/fluidsynth/fluid_api.h"
#include "backends/fluidsynth/soundfont_loading.h"
#include "platform/files.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Called only where FluidSynth is known to be there: in the soundfont loader after its check, and
// wherever a synthesizer exists.
const fluid::Api& F() { return *fluid::api(); }

constexpr int kBlockFrames = 512;       // what the mixer renders at a time
constexpr int kDeviceFrames = 1024;     // the audio device's buffer (23 ms)
constexpr size_t kRingFrames = 4096;    // power of two
constexpr size_t kRingTarget = 2048;    // frames kept ahead of the device (46 ms)
// After the last voice has ended the reverb still rings; pull the synthesizer this long, then stop
// pulling it so that a finished track costs nothing.
constexpr int kSynthTailFrames = kMixRate * 3 / 2;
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

void fluidLog(int /*level*/, const char* message, void* /*data*/) {
    std::fprintf(stderr, "morvane: fluidsynth: %s\n", message);
}

// FluidSynth's own chatter (warnings about odd MIDI events, information) is dropped; its errors are ours.
void routeFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        F().set_log_function(FLUID_PANIC, fluidLog, nullptr);
        F().set_log_function(FLUID_ERR, fluidLog, nullptr);
        F().set_log_function(FLUID_WARN, nullptr, nullptr);
        F().set_log_function(FLUID_INFO, nullptr, nullptr);
        F().set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

// FluidSynth loads a soundfont's samples with OpenMP, one thread per core. Here (15 cores) that took
// 70 ms and 390 ms of CPU for a 6 MB soundfont, against 47 ms and 45 ms on one thread, and the spinning
// workers compete with the user-interface thread. The setting holds for the calling thread only, and
// the call is looked up so that nothing depends on OpenMP when the library does not use it.
void oneOpenMpThreadHere() {
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int16_t toPcm16(float v) {
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lrintf(v * 32767.0f));
}

// Single producer (the mixer thread), single consumer (the audio callback); counts grow without bound
// and are reduced modulo the capacity, so neither side ever waits for the other.
class FrameRing {
public:
    size_t readable() const { return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire); }

    void write(const float* frames, size_t n) {
        size_t w = written_.load(std::memory_order_relaxed);
        for (size_t i = 0; i < n; ++i) {
            size_t slot = (w + i) & (kRingFrames - 1);
            data_[slot * 2] = frames[i * 2];
            data_[slot * 2 + 1] = frames[i * 2 + 1];
        }
        written_.store(w + n, std::memory_order_release);
    }

    size_t read(float* out, size_t n) {
        size_t r = read_.load(std::memory_order_relaxed);
        size_t available = written_.load(std::memory_order_acquire) - r;
        n = std::min(n, available);
        for (size_t i = 0; i < n; ++i) {
            size_t slot = (r + i) & (kRingFrames - 1);
            out[i * 2] = data_[slot * 2];
            out[i * 2 + 1] = data_[slot * 2 + 1];
        }
        read_.store(r + n, std::memory_order_release);
        return n;
    }

    // Only while no device reads it.
    void clear() { read_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed); }

private:
    std::array<float, kRingFrames * 2> data_{};
    std::atomic<size_t> written_{0};
    std::atomic<size_t> read_{0};
};

}  // namespace

std::vector<std::string> soundfontSearchPath(const std::string& requested) {
    std::vector<std::string> paths;
    if (!requested.empty()) paths.push_back(requested);
    for (const char* p : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                          "/usr/share/soundfonts/default.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        paths.emplace_back(p);
    return paths;
}

class AudioSystem::Engine : public MediaBackend {
public:
    explicit Engine(const AudioOptions& options);
    ~Engine() override;

    std::unique_ptr<MediaDevice> openSequencer(std::vector<uint8_t> smf) override;
    std::unique_ptr<MediaDevice> openWave(WaveClip clip) override;

    int32_t playSequence(int id, std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs);
    void closeSequence(int id);
    int32_t playWave(int id, std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs);
    void closeWave(int id);

    void advance(uint32_t ms);
    void startLoading();
    void waitUntilReady();
    bool musicAvailable();
    AudioOptions::Output output() const { return output_; }
    const std::vector<int16_t>& recording() const { return recording_; }

private:
    struct Sequence {
        std::vector<uint8_t> smf;
        fluid_player_t* player = nullptr;
        bool wanted = false;  // played; starts when the soundfont is ready
    };
    struct Wave {
        std::shared_ptr<const WaveClip> clip;
        size_t position = 0;
        size_t end = 0;
        bool playing = false;
    };

    void start();  // the device, the mixer and the soundfont loader, once
    bool startDevice();
    SDL_AudioDeviceID openDevice();
    void loadSoundfont(const std::string& requested);
    void startPlayerLocked(Sequence& s);
    void dropPlayerLocked(Sequence& s);
    bool currentPlayingLocked();
    bool synthBusyLocked();
    bool activeLocked();
    void renderLocked(float* out, int frames);
    void mixerLoop();
    static void SDLCALL audioCallback(void* user, Uint8* stream, int len);

    AudioOptions::Output output_;
    std::mutex mutex_;
    std::condition_variable wake_;  // something to play, the soundfont ready, or quit
    std::map<int, Sequence> sequences_;
    std::map<int, Wave> waves_;
    int nextId_ = 1;
    int currentSequence_ = 0;  // the sequence that owns the synthesizer (one MIDI output)
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::unique_ptr<SoundfontLoader> soundfont_;  // outlives synth_: its virtual files are read to the end
    int synthTail_ = 0;
    bool ready_ = false;
    bool quit_ = false;
    std::string requestedSoundfont_;
    std::string musicFolder_;
    std::once_flag started_;
    std::thread loader_;

    SDL_AudioDeviceID device_ = 0;
    bool audioSubsystem_ = false;
    bool deviceLost_ = false;
    FrameRing ring_;
    std::thread mixer_;

    std::vector<int16_t> recording_;
    uint64_t virtualMs_ = 0;
    uint64_t recordedFrames_ = 0;
    std::vector<float> scratch_ = std::vector<float>(kBlockFrames * 2);
};

namespace {

class SequencerDevice : public MediaDevice {
public:
    SequencerDevice(AudioSystem::Engine& engine, int id) : engine_(engine), id_(id) {}
    ~SequencerDevice() override;
    int32_t play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) override;

private:
    AudioSystem::Engine& engine_;
    int id_;
};

class WaveDevice : public MediaDevice {
public:
    WaveDevice(AudioSystem::Engine& engine, int id) : engine_(engine), id_(id) {}
    ~WaveDevice() override;
    int32_t play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) override;

private:
    AudioSystem::Engine& engine_;
    int id_;
};

}  // namespace

SequencerDevice::~SequencerDevice() { engine_.closeSequence(id_); }
int32_t SequencerDevice::play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) {
    return engine_.playSequence(id_, fromMs, toMs);
}
WaveDevice::~WaveDevice() { engine_.closeWave(id_); }
int32_t WaveDevice::play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) {
    return engine_.playWave(id_, fromMs, toMs);
}

AudioSystem::Engine::Engine(const AudioOptions& options)
    : output_(options.output), requestedSoundfont_(options.soundfont), musicFolder_(options.musicFolder) {
    if (output_ == AudioOptions::Output::Silent) ready_ = true;
    if (!options.loadLater) start();
}

void AudioSystem::Engine::startLoading() { start(); }

void AudioSystem::Engine::start() {
    std::call_once(started_, [this] {
        // The device first, on the calling thread: its drivers print to standard error, which is quieted
        // meanwhile. Opening it (a sound server connection) can take longer than drawing the window.
        if (output_ == AudioOptions::Output::Device && !startDevice()) {
            std::lock_guard lock(mutex_);
            output_ = AudioOptions::Output::Silent;
            ready_ = true;
        }
        if (output_ == AudioOptions::Output::Silent) return;  // nothing would ever play a soundfont
        // The mixer before the loader: starting a thread waits while another thread maps libraries, and
        // the loader begins by mapping FluidSynth's.
        if (output_ == AudioOptions::Output::Device) mixer_ = std::thread([this] { mixerLoop(); });
        // A large soundfont takes seconds to load: nothing waits for it but the music.
        loader_ = std::thread([this] { loadSoundfont(requestedSoundfont_); });
    });
}

AudioSystem::Engine::~Engine() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (mixer_.joinable()) mixer_.join();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (loader_.joinable()) loader_.join();
    for (auto& [id, s] : sequences_) dropPlayerLocked(s);
    if (synth_) F().delete_synth(synth_);
    if (settings_) F().delete_settings(settings_);
}

// Only the audio part of SDL: the video part would load drivers the sound does not need.
bool AudioSystem::Engine::startDevice() {
    {
        QuietStderr quiet;
        audioSubsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (audioSubsystem_) device_ = openDevice();
    }
    if (device_ == 0) {
        std::fprintf(stderr, "morvane: no audio device (%s); the game runs without sound\n", SDL_GetError());
        if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem_ = false;
        return false;
    }
    return true;
}

SDL_AudioDeviceID AudioSystem::Engine::openDevice() {
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &Engine::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    return device;
}

void AudioSystem::Engine::loadSoundfont(const std::string& requested) {
    const std::vector<std::string> candidates = soundfontSearchPath(requested);
    const char* why = nullptr;
    if (!fluid::api(&why)) {
        std::fprintf(stderr, "morvane: no MIDI synthesizer: %s; music is silent\n", why);
        std::lock_guard lock(mutex_);
        ready_ = true;
        wake_.notify_all();
        return;
    }
    routeFluidLog();
    oneOpenMpThreadHere();
    fluid_settings_t* settings = F().new_settings();
    fluid_synth_t* synth = nullptr;
    std::string used;
    std::string requestedProblem;  // what is wrong with the soundfont named with --soundfont
    if (settings) {
        // Our mixer pulls the samples and the player is timed by them; no FluidSynth audio driver.
        F().settings_setstr(settings, "player.timing-source", "sample");
        F().settings_setnum(settings, "synth.sample-rate", kMixRate);
        // One core: more would start worker threads that spin between blocks.
        F().settings_setint(settings, "synth.cpu-cores", 1);
        // Each voice costs about 0.04 % of a core. 64 is ample for General MIDI (which asks for 24) and
        // caps a dense piece (all 16 channels with long releases) at about 3 %; 256 would be 4.5 %.
        F().settings_setint(settings, "synth.polyphony", 64);
        // FluidSynth's default gain (0.2) leaves one piano note at -30 dB, far below the wave effects;
        // 0.35 lifts it and still keeps 16 channels of three-note chords (48 notes) below full scale.
        F().settings_setnum(settings, "synth.gain", 0.35);
        // Only the instruments a piece selects are read into memory, when it selects them (on the mixer
        // thread, which renders ahead of the device): a General MIDI set is mostly instruments no piece
        // of a game uses, and keeping them all would double the program's memory.
        F().settings_setint(settings, "synth.dynamic-sample-loading", 1);
        synth = F().new_synth(settings);
    }
    std::unique_ptr<SoundfontLoader> soundfont;
    if (synth) {
        SoundfontLoader::install(settings, synth);
        // The programs of every piece the game can play, and of those opened already.
        MusicPrograms programs;
        programs.addFolder(musicFolder_.empty() ? programFolder() : musicFolder_);
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, s] : sequences_) programs.addPiece(s.smf);
        }
        for (const auto& path : candidates) {
            if (!isRegularFile(path)) {
                if (path == requested) requestedProblem = soundfontOpenProblem(path);
                continue;
            }
            auto loader = std::make_unique<SoundfontLoader>();
            std::string why;
            if (loader->load(synth, path, programs, &why)) {
                used = path;
                soundfont = std::move(loader);
                break;
            }
            if (path == requested) requestedProblem = why;
        }
    }
    if (requestedProblem.empty()) requestedProblem = "not found";
    if (used.empty()) {
        std::string tried;
        for (const auto& path : candidates) tried += (tried.empty() ? "" : ", ") + path;
        // What is wrong with the one named, when it is there at all.
        const std::string named = requested.empty() ? "" : "; " + requested + " " + requestedProblem;
        std::fprintf(stderr,
                     "morvane: no soundfont found (tried %s)%s; music is silent. Install one "
                     "(sudo apt install timgm6mb-soundfont) or name one with --soundfont FILE\n",
                     tried.c_str(), named.c_str());
        if (synth) F().delete_synth(synth);
        if (settings) F().delete_settings(settings);
        synth = nullptr;
        settings = nullptr;
    } else if (!requested.empty() && used != requested) {
        std::fprintf(stderr, "morvane: soundfont %s %s; using %s\n", requested.c_str(), requestedProblem.c_str(),
                     used.c_str());
    }
    {
        std::lock_guard lock(mutex_);
        synth_ = synth;
        settings_ = settings;
        soundfont_ = std::move(soundfont);
        // Pieces opened while the soundfont loaded may select programs the folder's did not.
        if (soundfont_)
            for (const auto& [id, s] : sequences_) soundfont_->addMissing(synth_, s.smf);
        if (synth_ && currentSequence_ != 0) {
            Sequence& s = sequences_.at(currentSequence_);
            if (s.wanted && !s.player) startPlayerLocked(s);
        }
        ready_ = true;
    }
    wake_.notify_all();
}

std::unique_ptr<MediaDevice> AudioSystem::Engine::openSequencer(std::vector<uint8_t> smf) {
    std::lock_guard lock(mutex_);
    if (soundfont_) soundfont_->addMissing(synth_, smf);
    int id = nextId_++;
    sequences_[id].smf = std::move(smf);
    return std::make_unique<SequencerDevice>(*this, id);
}

std::unique_ptr<MediaDevice> AudioSystem::Engine::openWave(WaveClip clip) {
    auto shared = std::make_shared<const WaveClip>(std::move(clip));
    std::lock_guard lock(mutex_);
    int id = nextId_++;
    waves_[id].clip = std::move(shared);
    return std::make_unique<WaveDevice>(*this, id);
}

void AudioSystem::Engine::startPlayerLocked(Sequence& s) {
    s.player = F().new_player(synth_);
    if (!s.player) return;
    if (F().player_add_mem(s.player, s.smf.data(), s.smf.size()) != FLUID_OK ||
        F().player_play(s.player) != FLUID_OK) {
        F().delete_player(s.player);
        s.player = nullptr;
        return;
    }
    synthTail_ = kSynthTailFrames;
}

void AudioSystem::Engine::dropPlayerLocked(Sequence& s) {
    if (s.player) {
        F().player_stop(s.player);
        F().delete_player(s.player);
        s.player = nullptr;
    }
    s.wanted = false;
}

int32_t AudioSystem::Engine::playSequence(int id, std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) {
    if (fromMs || toMs) return kMediaUnsupported;
    {
        std::lock_guard lock(mutex_);
        Sequence& s = sequences_.at(id);
        if (s.player) return kMediaOk;  // playing, or at its end: from there nothing is left to play
        if (s.wanted) return kMediaOk;  // waiting for the soundfont
        // One MIDI output: the track that plays last takes it.
        if (currentSequence_ != 0 && currentSequence_ != id) {
            dropPlayerLocked(sequences_.at(currentSequence_));
            if (synth_) F().synth_all_sounds_off(synth_, -1);
        }
        currentSequence_ = id;
        s.wanted = true;
        if (synth_) startPlayerLocked(s);
    }
    wake_.notify_all();
    return kMediaOk;
}

void AudioSystem::Engine::closeSequence(int id) {
    std::lock_guard lock(mutex_);
    auto it = sequences_.find(id);
    if (it == sequences_.end()) return;
    dropPlayerLocked(it->second);
    if (id == currentSequence_) {
        currentSequence_ = 0;
        if (synth_) F().synth_all_sounds_off(synth_, -1);
    }
    sequences_.erase(it);
}

int32_t AudioSystem::Engine::playWave(int id, std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) {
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

void AudioSystem::Engine::closeWave(int id) {
    std::shared_ptr<const WaveClip> release;  // freed outside the lock
    std::lock_guard lock(mutex_);
    auto it = waves_.find(id);
    if (it == waves_.end()) return;
    release = std::move(it->second.clip);
    waves_.erase(it);
}

bool AudioSystem::Engine::currentPlayingLocked() {
    if (currentSequence_ == 0) return false;
    const Sequence& s = sequences_.at(currentSequence_);
    return s.player && F().player_get_status(s.player) == FLUID_PLAYER_PLAYING;
}

bool AudioSystem::Engine::synthBusyLocked() { return synth_ && (synthTail_ > 0 || currentPlayingLocked()); }

bool AudioSystem::Engine::activeLocked() {
    if (synthBusyLocked()) return true;
    for (const auto& [id, w] : waves_)
        if (w.playing) return true;
    return false;
}

void AudioSystem::Engine::renderLocked(float* out, int frames) {
    if (synthBusyLocked()) {
        F().synth_write_float(synth_, frames, out, 0, 2, out, 1, 2);
        if (currentPlayingLocked() || F().synth_get_active_voice_count(synth_) > 0)
            synthTail_ = kSynthTailFrames;
        else
            synthTail_ = std::max(0, synthTail_ - frames);
    } else {
        std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    }
    for (auto& [id, w] : waves_) {
        if (!w.playing) continue;
        size_t n = std::min(static_cast<size_t>(frames), w.end - w.position);
        const float* src = w.clip->samples.data() + w.position * 2;
        for (size_t i = 0; i < n * 2; ++i) out[i] += src[i];
        w.position += n;
        if (w.position >= w.end) w.playing = false;
    }
}

void AudioSystem::Engine::mixerLoop() {
    std::vector<float> block(kBlockFrames * 2);
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!activeLocked()) {
            if (device_ != 0 && !wake_.wait_for(lock, kDeviceIdleClose, [this] { return quit_ || activeLocked(); })) {
                SDL_AudioDeviceID device = device_;
                device_ = 0;
                lock.unlock();
                SDL_CloseAudioDevice(device);
                ring_.clear();
                lock.lock();
            } else if (device_ == 0) {
                wake_.wait(lock);
            }
            continue;
        }
        if (device_ == 0) {
            if (deviceLost_) {
                wake_.wait(lock);
                continue;
            }
            lock.unlock();
            SDL_AudioDeviceID device = openDevice();
            lock.lock();
            if (device == 0) {
                deviceLost_ = true;
                std::fprintf(stderr, "morvane: the audio device cannot be opened again (%s); sound is off\n",
                             SDL_GetError());
                continue;
            }
            device_ = device;
        }
        if (ring_.readable() + kBlockFrames > kRingTarget) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            lock.lock();
            continue;
        }
        renderLocked(block.data(), kBlockFrames);
        lock.unlock();
        ring_.write(block.data(), kBlockFrames);
        lock.lock();
    }
}

// Runs on the audio device's thread: copies what the mixer has ready, never waits and never allocates.
void SDLCALL AudioSystem::Engine::audioCallback(void* user, Uint8* stream, int len) {
    auto* engine = static_cast<Engine*>(user);
    const size_t frames = static_cast<size_t>(len) / (2 * sizeof(float));
    auto* out = reinterpret_cast<float*>(stream);
    const size_t got = engine->ring_.read(out, frames);
    if (got < frames) std::memset(out + got * 2, 0, (frames - got) * 2 * sizeof(float));
}

void AudioSystem::Engine::advance(uint32_t ms) {
    if (output_ != AudioOptions::Output::Recording) return;
    startLoading();
    std::unique_lock lock(mutex_);
    if (!ready_ && currentSequence_ != 0) wake_.wait(lock, [this] { return ready_; });
    virtualMs_ += ms;
    const uint64_t target = virtualMs_ * kMixRate / 1000;
    while (recordedFrames_ < target) {
        const int n = static_cast<int>(std::min<uint64_t>(kBlockFrames, target - recordedFrames_));
        if (activeLocked()) {
            renderLocked(scratch_.data(), n);
            for (int i = 0; i < n * 2; ++i) recording_.push_back(toPcm16(scratch_[static_cast<size_t>(i)]));
        } else {
            recording_.resize(recording_.size() + static_cast<size_t>(n) * 2, 0);
        }
        recordedFrames_ += static_cast<uint64_t>(n);
    }
}

void AudioSystem::Engine::waitUntilReady() {
    startLoading();
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return ready_; });
}

bool AudioSystem::Engine::musicAvailable() {
    startLoading();
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return ready_; });
    return synth_ != nullptr;
}

AudioSystem::AudioSystem(const AudioOptions& options) : engine_(std::make_unique<Engine>(options)) {
    // Without output the alias table still works; its devices keep their rules but make no sound.
    MediaBackend* backend = engine_->output() == AudioOptions::Output::Silent ? nullptr : engine_.get();
    media_ = std::make_unique<MediaControl>(backend);
}

AudioSystem::~AudioSystem() { media_.reset(); }

MediaControl& AudioSystem::media() { return *media_; }
void AudioSystem::advance(uint32_t ms) { engine_->advance(ms); }
const std::vector<int16_t>& AudioSystem::recording() const { return engine_->recording(); }
void AudioSystem::startLoading() { engine_->startLoading(); }
void AudioSystem::waitUntilReady() { engine_->waitUntilReady(); }
AudioOptions::Output AudioSystem::output() const { return engine_->output(); }
bool AudioSystem::musicAvailable() { return engine_->musicAvailable(); }

bool AudioSystem::writeRecordingWav(const std::string& path) const {
    const auto& pcm = engine_->recording();
    const uint64_t dataBytes = pcm.size() * sizeof(int16_t);
    if (dataBytes > 0xFFFFFFFFull - 36) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto le16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    text("RIFF");
    le32(static_cast<uint32_t>(36 + dataBytes));
    text("WAVE");
    text("fmt ");
    le32(16);
    le16(1);  // PCM
    le16(2);
    le32(kMixRate);
    le32(kMixRate * 4);
    le16(4);
    le16(16);
    text("data");
    le32(static_cast<uint32_t>(dataBytes));
    for (int16_t sample : pcm) le16(static_cast<uint16_t>(sample));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace platform
