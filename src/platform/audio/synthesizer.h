#pragma once
// A MIDI synthesizer as the mixer sees it: pieces started from Standard MIDI File bytes, rendered into
// 44.1 kHz stereo. The one in use comes from an adapter (FluidSynth with a General MIDI soundfont), through AudioServices.
// Not thread-safe: the mixer calls it under its own lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One piece playing on the synthesizer; destroying it stops the piece (its notes may ring on).
class SynthPiece {
public:
    virtual ~SynthPiece() = default;
    // False once the piece has reached its end.
    virtual bool playing() const = 0;
};

class Synthesizer {
public:
    virtual ~Synthesizer() = default;
    // Starts the piece from its beginning; nullptr when the synthesizer refuses it.
    virtual std::unique_ptr<SynthPiece> start(const std::vector<uint8_t>& smf) = 0;
    // Loads the instruments the piece selects that are not loaded yet.
    virtual void addPresets(const std::vector<uint8_t>& smf) = 0;
    // Silences every channel at once, releases and reverb included.
    virtual void allSoundsOff() = 0;
    // Interleaved left, right.
    virtual void render(float* out, int frames) = 0;
    virtual int activeVoices() const = 0;
};

// The soundfonts looked for when none is named, in order.
std::vector<std::string> soundfontSearchPath(const std::string& requested);

}  // namespace platform
