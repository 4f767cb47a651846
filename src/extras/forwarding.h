#pragma once
// How skip and auto-forward go on: what skip passes over, and how long auto-forward leaves a line on screen.
// The player's input routing carries them out (player/forwarding.h); the settings are here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace extras {

// skip = read: skip stops at the first record whose text this player has not read; all: it passes every one.
enum class SkipWhat { Read, All };

struct ForwardSettings {
    SkipWhat skip = SkipWhat::Read;
    // auto-delay = BASE+PER: a complete line stays BASE ms and PER ms a character before the game goes on.
    uint32_t autoBaseMs = 2000;
    uint32_t autoPerCharacterMs = 50;

    // How long a line of that many characters stays before auto-forward goes on.
    uint64_t autoDelayMs(size_t characters) const { return autoBaseMs + uint64_t(autoPerCharacterMs) * characters; }
};

// "read" or "all".
std::optional<SkipWhat> parseSkipWhat(std::string_view text);
// "BASE+PER" or "BASE" (whole milliseconds, each at most 60000; PER 50 when left out) into settings.
bool parseAutoDelay(std::string_view text, ForwardSettings& settings);

}  // namespace extras
