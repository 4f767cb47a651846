// Arbitrary bytes to the MIDI unwrapping (RIFF RMID, SMF) and to the wave loading and conversion.

#include <cstddef>
#include <cstdint>

#include "backends/adapters.h"
#include "platform/audio/midi_data.h"
#include "platform/audio/wave_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto smf = platform::unwrapMidi(data, size)) {
        // What comes out must itself be a valid file, and unwrapping it again must change nothing.
        auto again = platform::unwrapMidi(smf->data(), smf->size());
        if (!again || *again != *smf) __builtin_trap();
    }
    if (auto clip = platform::decodeWave(data, size)) {
        if (clip->samples.size() % 2 != 0) __builtin_trap();
    }
    return 0;
}
