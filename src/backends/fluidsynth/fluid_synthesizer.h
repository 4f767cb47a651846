#pragma once
// The synthesizer over FluidSynth: its own settings, its errors on our standard error, the player per
// piece, and the soundfont loaded as the subset the music needs.

#include <cstdint>
#include <memory>
#include <vector>

#include <fluidsynth.h>

#include "backends/fluidsynth/soundfont_loading.h"
#include "platform/audio/synthesizer.h"

namespace platform {

class FluidSynthesizer : public Synthesizer {
public:
    static constexpr int kPolyphony = 64;
    // How often the released voices are looked at (93 ms).
    static constexpr int kTailStepFrames = 4096;

    // Takes both; soundfont was loaded into synth.
    FluidSynthesizer(fluid_settings_t* settings, fluid_synth_t* synth, std::unique_ptr<SoundfontLoader> soundfont);
    ~FluidSynthesizer() override;
    FluidSynthesizer(const FluidSynthesizer&) = delete;
    FluidSynthesizer& operator=(const FluidSynthesizer&) = delete;

    std::unique_ptr<SynthPiece> start(const std::vector<uint8_t>& smf) override;
    void addPresets(const std::vector<uint8_t>& smf) override;
    void allSoundsOff() override;
    void render(float* out, int frames) override;
    int activeVoices() const override;

private:
    struct Releasing {
        fluid_voice_t* voice;
        unsigned id;     // the note the voice plays: the slot may be given to another note
        int64_t since;  // the frame from which its release is counted
    };
    // Ends the released voices whose tail has fallen out of hearing.
    void endInaudibleTails();

    std::unique_ptr<SoundfontLoader> soundfont_;  // outlives synth_: its virtual files are read to the end
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    bool cutTails_;         // the release times are known: no modulator of the soundfont changes them
    int64_t rendered_ = 0;  // frames
    std::vector<fluid_voice_t*> voices_ = std::vector<fluid_voice_t*>(kPolyphony + 1);
    std::vector<Releasing> releasing_;
    std::vector<Releasing> stillReleasing_;
};

}  // namespace platform
