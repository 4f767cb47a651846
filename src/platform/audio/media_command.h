#pragma once
// The text commands of the media-control interface the game speaks: six forms, parsed without any
// device, so that the parser can be tested and fuzzed on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct MediaCommand {
    enum class Verb { Open, Play, Close, CloseAll };
    enum class DeviceType { Sequencer, WaveAudio };

    Verb verb = Verb::Play;
    std::string path;                  // Open: the text between "open " and " type ", as written
    DeviceType type = DeviceType::Sequencer;  // Open
    std::string alias;                 // Open, Play, Close
    std::optional<uint32_t> fromMs;    // Play ... from P to Q
    std::optional<uint32_t> toMs;
};

// Recognises exactly:
//   open PATH type sequencer alias A      open PATH type WAVEAUDIO alias A
//   play A      play A from P to Q      close A      close all
// Keywords and device types are compared without regard to case; tokens other than PATH are separated
// by blanks. PATH runs up to the last " type ", so folder names with blanks (even " type ") work.
// nullopt for anything else.
std::optional<MediaCommand> parseMediaCommand(std::string_view text);

// Aliases are compared without regard to (ASCII) case, as the media-control interface does.
bool sameAlias(std::string_view a, std::string_view b);

}  // namespace platform
