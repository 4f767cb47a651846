#pragma once
// The flag file (QUVSAVE0.SAV) as bytes <-> the flags. Pure functions: no file access.
//
// Flags 10 ... 255 as int16 LE at offset 2 * (k - 10): 492 bytes. Bytes missing at the end read as
// zero, so in a file of odd length the flag that gets one byte takes it as its low byte (high byte 0).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

using FlagArray = std::array<int16_t, 256>;

constexpr int kFirstStoredFlag = 10;
constexpr int kLastStoredFlag = 255;
constexpr size_t kFlagFileSize = 2 * (kLastStoredFlag - kFirstStoredFlag + 1);  // 492

// Sets flags 10 ... 255 from the bytes (those beyond the end to 0); flags 0 ... 9 are left alone.
void decodeFlags(const uint8_t* data, size_t size, FlagArray& flags);
inline void decodeFlags(const std::vector<uint8_t>& bytes, FlagArray& flags) {
    decodeFlags(bytes.data(), bytes.size(), flags);
}

// The new file: flags 10 ... 255 in 492 bytes, then whatever the old file held after its first 492 bytes.
std::vector<uint8_t> encodeFlags(const FlagArray& flags, const std::vector<uint8_t>& oldBytes = {});

}  // namespace morvane
