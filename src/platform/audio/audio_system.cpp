#include "platform/audio/audio_system.h"

#include "platform/audio/audio_sink.h"
#include "platform/audio/mixer.h"
#include "platform/audio/recording_sink.h"
#include "platform/audio/synthesizer.h"
#include "platform/audio/wave_file.h"

namespace platform {

std::unique_ptr<AudioSink> makeOwnAudioSink(AudioOptions::Output output, Mixer& mixer) {
    if (output == AudioOptions::Output::Recording) return std::make_unique<RecordingSink>(mixer);
    return std::make_unique<SilentSink>();
}

AudioSystem::AudioSystem(const AudioOptions& options, AudioServices services)
    : mixer_(std::make_unique<Mixer>(
          [load = std::move(services.loadSynthesizer), requested = options.soundfont, folder = options.musicFolder]()
              -> std::unique_ptr<Synthesizer> { return load ? load(requested, folder) : nullptr; })) {
    if (services.makeSink) sink_ = services.makeSink(options.output, *mixer_);
    if (!sink_) sink_ = makeOwnAudioSink(options.output, *mixer_);
    mixer_->setVolumes(options.musicVolume, options.soundVolume);
    if (!options.loadLater) startLoading();
    // Without output the alias table still works; its devices keep their rules but make no sound.
    media_ = std::make_unique<MediaControl>(sink_->makesSound() ? mixer_.get() : nullptr, services.decodeWave);
}

// The devices first (they close their sounds in the mixer), then the sink that takes the mixer's stream.
AudioSystem::~AudioSystem() {
    media_.reset();
    sink_.reset();
    mixer_.reset();
}

MediaControl& AudioSystem::media() { return *media_; }
void AudioSystem::setVolumes(int music, int sound) { mixer_->setVolumes(music, sound); }
void AudioSystem::advance(uint32_t ms) { sink_->advance(ms); }
const std::vector<int16_t>& AudioSystem::recording() const { return sink_->recording(); }
bool AudioSystem::writeRecordingWav(const std::string& path) const { return writeWaveFile(path, sink_->recording()); }
bool AudioSystem::streamRecordingTo(const std::string& path) { return sink_->streamTo(path); }
bool AudioSystem::finishRecording() { return sink_->finishStream(); }
AudioOptions::Output AudioSystem::output() const { return sink_->output(); }

void AudioSystem::startLoading() {
    std::call_once(started_, [this] {
        // The sink first, on the calling thread: a device's drivers print to standard error, which it
        // quiets meanwhile, and its mixing thread starts before the loader maps FluidSynth's libraries
        // (starting a thread waits while another maps libraries).
        sink_->start();
        if (sink_->makesSound())
            mixer_->startLoading();
        else
            mixer_->withoutMusic();  // nothing would ever play a soundfont
    });
}

void AudioSystem::waitUntilReady() {
    startLoading();
    mixer_->waitUntilReady();
}

bool AudioSystem::musicAvailable() {
    startLoading();
    return mixer_->musicAvailable();
}

}  // namespace platform
