#pragma once
// The demo's two sound effects, synthesised as 16-bit PCM wave files.

#include <cstdint>
#include <vector>

namespace demo {

// A short "pop", about 0.4 s.
std::vector<uint8_t> synthSpon();
// The shock sting, a struck low cluster ringing out over about 2.6 s.
std::vector<uint8_t> synthGaan();

}  // namespace demo
