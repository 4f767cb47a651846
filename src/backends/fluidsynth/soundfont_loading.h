#pragma once
// Loading only the part of a soundfont the game's music can select. FluidSynth builds zone tables for
// every preset when it loads a soundfont (8 MB for a 6 MB General MIDI set, even with samples read on
// demand); it is handed a virtual file instead that holds the presets of the programs the pieces in the
// game folder select, the drum kits and program 0. A piece that selects more gets those presets added
// when it is opened.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fluidsynth.h>

#include "platform/audio/music_programs.h"
#include "platform/audio/soundfont_subset.h"

namespace platform {

// What keeps path from being opened as a soundfont at all ("not found", "cannot be read: <reason>", "is a
// folder, not a file", over the size a RIFF file can have); empty when it can be opened.
std::string soundfontOpenProblem(const std::string& path);

// One soundfont loaded as subsets into one synthesizer.
class SoundfontLoader {
public:
    // Lets the synthesizer open virtual files; call once per synthesizer, before any load.
    static void install(fluid_settings_t* settings, fluid_synth_t* synth);

    ~SoundfontLoader();
    // Loads the presets programs keeps from path; false when FluidSynth refuses the file, with what is
    // wrong in *why ("not found", "cannot be read: ...", "is a FIFO, not a file", "is damaged: ..."). A file
    // our reader does not take as a well-formed SF2 is handed to FluidSynth whole.
    bool load(fluid_synth_t* synth, const std::string& path, const MusicPrograms& programs, std::string* why = nullptr);
    // Adds the presets of programs in piece that are not loaded yet, or not at the keys it plays them at
    // (nothing when the whole file was).
    void addMissing(fluid_synth_t* synth, const std::vector<uint8_t>& smf);
    // Whether the soundfont's own modulators may change a voice's release time; also when the file was
    // handed to FluidSynth whole and its modulators are not known.
    bool releaseMayBeModulated() const;

private:
    bool loadPresets(fluid_synth_t* synth, const std::function<bool(int bank, int program)>& keep,
                     const MusicPrograms& keys, bool resetPresets);

    std::optional<SoundfontSubset> file_;
    MusicPrograms loaded_;
    std::vector<std::string> names_;  // the virtual files registered for FluidSynth to open
};

}  // namespace platform
