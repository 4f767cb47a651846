#pragma once
// The command texts of every sound cue, composed in one place.

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::sound {

enum class Cue {
    LogoMusic,
    OpeningMusic,
    StopOpening,
    EndingMusic,
    StopEnding,
    SceneMusic,
    SoundSpon,
    SoundGaan,
    CloseAllSound,
};

// The media-control commands a cue sends, in order. Open commands are "open " + programFolder + tail.
// n is the track of SceneMusic (2 ... 10); any other track sends nothing.
std::vector<std::u16string> cueCommands(Cue cue, const std::u16string& programFolder, int16_t n = 0);

}  // namespace morvane::sound
