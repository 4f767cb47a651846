#pragma once
// The synthesizer over FluidSynth: its own settings, its errors on our standard error, the player per
// piece, and the soundfont loaded as the subset the music needs.

#include <memory>

#include <fluidsynth.h>

#include "backends/fluidsynth/soundfont_loading.h"
#include "platform/audio/synthesizer.h"

namespace platform {

class FluidSynthesizer : public Synthesizer {
public:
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
    std::unique_ptr<SoundfontLoader> soundfont_;  // outlives synth_: its virtual files are read to the end
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
};

}  // namespace platform
