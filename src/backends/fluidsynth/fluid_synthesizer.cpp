#include "backends/fluidsynth/fluid_synthesizer.h"

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "backends/fluidsynth/fluid_api.h"
#include "platform/audio/wave_data.h"
#include "platform/diagnostics.h"
#include "platform/files/files.h"

namespace platform {

using fluid::fluidsynth;

namespace {

void fluidLog(int /*level*/, const char* message, void* /*data*/) { diagnosticf("fluidsynth: %s", message); }

// FluidSynth's own chatter (warnings about odd MIDI events, information) is dropped; its errors are ours.
void routeFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluidsynth().set_log_function(FLUID_PANIC, fluidLog, nullptr);
        fluidsynth().set_log_function(FLUID_ERR, fluidLog, nullptr);
        fluidsynth().set_log_function(FLUID_WARN, nullptr, nullptr);
        fluidsynth().set_log_function(FLUID_INFO, nullptr, nullptr);
        fluidsynth().set_log_function(FLUID_DBG, nullptr, nullptr);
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

// What loading allocated for the time being (FluidSynth's reading of the soundfont's tables, the
// subset's; the whole synthesizer when no soundfont was found) is free now, in the loader thread's own
// malloc arena, which would keep it: about 1 MB given back for good.
void giveBackFreedMemory() { malloc_trim(0); }

fluid_settings_t* newSettings() {
    fluid_settings_t* settings = fluidsynth().new_settings();
    if (!settings) return nullptr;
    // Our mixer pulls the samples and the player is timed by them; no FluidSynth audio driver.
    fluidsynth().settings_setstr(settings, "player.timing-source", "sample");
    fluidsynth().settings_setnum(settings, "synth.sample-rate", kMixRate);
    // One core: more would start worker threads that spin between blocks.
    fluidsynth().settings_setint(settings, "synth.cpu-cores", 1);
    // Each voice costs about 0.04 % of a core. 64 is ample for General MIDI (which asks for 24) and
    // caps a dense piece (all 16 channels with long releases) at about 3 %; 256 would be 4.5 %.
    fluidsynth().settings_setint(settings, "synth.polyphony", FluidSynthesizer::kPolyphony);
    // The music beside the wave effects as a General MIDI synthesizer played it at full scale: at 1.0
    // (FluidSynth's default is 0.2) the demo's pieces average -22 dB RMS against the effects' -17 and -19,
    // and the densest reach full scale, where the mixer holds them just under it.
    fluidsynth().settings_setnum(settings, "synth.gain", 1.0);
    // Only the instruments a piece selects are read into memory, when it selects them (on the mixer
    // thread, which renders ahead of the device): a General MIDI set is mostly instruments no piece
    // of a game uses, and keeping them all would double the program's memory.
    fluidsynth().settings_setint(settings, "synth.dynamic-sample-loading", 1);
    return settings;
}

class FluidPiece : public SynthPiece {
public:
    explicit FluidPiece(fluid_player_t* player) : player_(player) {}
    ~FluidPiece() override {
        fluidsynth().player_stop(player_);
        fluidsynth().delete_player(player_);
    }
    bool playing() const override { return fluidsynth().player_get_status(player_) == FLUID_PLAYER_PLAYING; }

private:
    fluid_player_t* player_;
};

}  // namespace

FluidSynthesizer::FluidSynthesizer(fluid_settings_t* settings, fluid_synth_t* synth,
                                   std::unique_ptr<SoundfontLoader> soundfont)
    : soundfont_(std::move(soundfont)),
      settings_(settings),
      synth_(synth),
      cutTails_(soundfont_ && !soundfont_->releaseMayBeModulated()) {}

FluidSynthesizer::~FluidSynthesizer() {
    fluidsynth().delete_synth(synth_);
    fluidsynth().delete_settings(settings_);
}

std::unique_ptr<SynthPiece> FluidSynthesizer::start(const std::vector<uint8_t>& smf) {
    fluid_player_t* player = fluidsynth().new_player(synth_);
    if (!player) return nullptr;
    if (fluidsynth().player_add_mem(player, smf.data(), smf.size()) != FLUID_OK ||
        fluidsynth().player_play(player) != FLUID_OK) {
        fluidsynth().delete_player(player);
        return nullptr;
    }
    return std::make_unique<FluidPiece>(player);
}

void FluidSynthesizer::addPresets(const std::vector<uint8_t>& smf) { soundfont_->addMissing(synth_, smf); }

void FluidSynthesizer::allSoundsOff() { fluidsynth().synth_all_sounds_off(synth_, -1); }

void FluidSynthesizer::render(float* out, int frames) {
    // The tails are looked at every kTailStepFrames however much is asked for at once.
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kTailStepFrames - static_cast<int>(rendered_ % kTailStepFrames));
        if (rendered_ % kTailStepFrames == 0) endInaudibleTails();
        float* at = out + 2 * static_cast<size_t>(done);
        fluidsynth().synth_write_float(synth_, n, at, 0, 2, at, 1, 2);
        rendered_ += n;
        done += n;
    }
}

namespace {

// FluidSynth lets a released voice go only when its envelope has fallen nearly all the way (96 dB over
// the release time): its test against the noise floor takes the envelope's level as a linear gain. From
// 72 dB under its loudest a voice is not heard beside the music, and the last quarter of the release
// costs as much as any other: 2 to 10 % of the rendering of the demo's pieces.
constexpr float kTailCutDb = 72.0f;
// A note-off takes effect up to FluidSynth's minimum note length (10 ms) late.
constexpr int64_t kNoteOffDelayFrames = kMixRate / 100;

// How far, in dB, a voice's envelope has surely fallen after the frames of release: from at most its
// loudest (the envelope at 1) down 96 dB over its release time, less what its tremolo may add back. The
// release time is the voice's own plus what its channel's NRPN adds; a soundfont whose modulators change
// it has no tails cut at all.
float releaseFallDb(fluid_synth_t* synth, fluid_voice_t* voice, int64_t frames) {
    const auto& fs = fluidsynth();
    const float channelTc = fs.synth_get_gen(synth, fs.voice_get_channel(voice), GEN_VOLENVRELEASE);
    const float releaseTc = std::clamp(fs.voice_gen_get(voice, GEN_VOLENVRELEASE) + channelTc, -7200.0f, 8000.0f);
    const float releaseSeconds = std::exp2(releaseTc / 1200.0f);
    const float tremoloDb = std::abs(fluidsynth().voice_gen_get(voice, GEN_MODLFOTOVOL)) / 10.0f;
    return 96.0f * (static_cast<float>(frames) / kMixRate) / releaseSeconds - tremoloDb;
}

}  // namespace

void FluidSynthesizer::endInaudibleTails() {
    if (!cutTails_) return;
    const auto& fs = fluidsynth();
    std::fill(voices_.begin(), voices_.end(), nullptr);
    fs.synth_get_voicelist(synth_, voices_.data(), static_cast<int>(voices_.size()), -1);
    stillReleasing_.clear();
    bool cut = false;
    for (fluid_voice_t* voice : voices_) {
        if (!voice) break;
        if (fs.voice_is_on(voice) || fs.voice_is_sustained(voice) || fs.voice_is_sostenuto(voice)) continue;
        const unsigned id = fs.voice_get_id(voice);
        // First seen released now: its release began before, which only makes the estimate louder.
        int64_t since = rendered_ + kNoteOffDelayFrames;
        for (const Releasing& r : releasing_)
            if (r.voice == voice && r.id == id) since = r.since;
        if (releaseFallDb(synth_, voice, rendered_ - since) >= kTailCutDb) {
            // The shortest release FluidSynth has: the voice fades out over its next block and ends.
            fs.voice_gen_set(voice, GEN_VOLENVRELEASE, -12000.0f);
            fs.voice_update_param(voice, GEN_VOLENVRELEASE);
            cut = true;
            continue;
        }
        stillReleasing_.push_back({voice, id, since});
    }
    releasing_.swap(stillReleasing_);
    // A voice's changes wait in FluidSynth's queue until a call of its own interface hands them on; else
    // they would take effect a chunk late.
    if (cut) fs.synth_get_active_voice_count(synth_);
}

int FluidSynthesizer::activeVoices() const { return fluidsynth().synth_get_active_voice_count(synth_); }

std::unique_ptr<Synthesizer> loadSynthesizer(const std::string& requested, const std::string& musicFolder) {
    const std::vector<std::string> candidates = soundfontSearchPath(requested);
    const char* why = nullptr;
    if (!fluid::api(&why)) {
        diagnosticf("no MIDI synthesizer: %s; music is silent", why);
        return nullptr;
    }
    routeFluidLog();
    oneOpenMpThreadHere();
    fluid_settings_t* settings = newSettings();
    fluid_synth_t* synth = settings ? fluidsynth().new_synth(settings) : nullptr;
    std::string used;
    std::string requestedProblem;  // what is wrong with the soundfont named with --soundfont
    std::unique_ptr<SoundfontLoader> soundfont;
    if (synth) {
        SoundfontLoader::install(settings, synth);
        // The programs of every piece the game can play; those of pieces opened meanwhile are added
        // when the mixer takes the synthesizer.
        MusicPrograms programs;
        programs.addFolder(musicFolder.empty() ? std::string(".") : musicFolder);
        for (const auto& path : candidates) {
            if (!isRegularFile(path)) {
                if (path == requested) requestedProblem = soundfontOpenProblem(path);
                continue;
            }
            auto loader = std::make_unique<SoundfontLoader>();
            std::string problem;
            if (loader->load(synth, path, programs, &problem)) {
                used = path;
                soundfont = std::move(loader);
                break;
            }
            if (path == requested) requestedProblem = problem;
        }
    }
    if (requestedProblem.empty()) requestedProblem = "not found";
    if (used.empty()) {
        std::string tried;
        for (const auto& path : candidates) tried += (tried.empty() ? "" : ", ") + path;
        // What is wrong with the one named, when it is there at all.
        const std::string named = requested.empty() ? "" : "; " + requested + " " + requestedProblem;
        diagnosticf("no soundfont found (tried %s)%s; music is silent. Install one "
                    "(sudo apt install timgm6mb-soundfont) or name one with --soundfont FILE",
                    tried.c_str(), named.c_str());
        if (synth) fluidsynth().delete_synth(synth);
        if (settings) fluidsynth().delete_settings(settings);
        giveBackFreedMemory();
        return nullptr;
    }
    if (!requested.empty() && used != requested)
        diagnosticf("soundfont %s %s; using %s", requested.c_str(), requestedProblem.c_str(), used.c_str());
    giveBackFreedMemory();
    return std::make_unique<FluidSynthesizer>(settings, synth, std::move(soundfont));
}

}  // namespace platform
