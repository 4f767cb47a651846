#include "scenario/flag_codec.h"

#include <algorithm>

namespace morvane {

void decodeFlags(const uint8_t* data, size_t size, FlagArray& flags) {
    for (int k = kFirstStoredFlag; k <= kLastStoredFlag; ++k) {
        size_t at = size_t(2 * (k - kFirstStoredFlag));
        uint16_t lo = at < size ? data[at] : 0;
        uint16_t hi = at + 1 < size ? data[at + 1] : 0;
        flags[size_t(k)] = static_cast<int16_t>(lo | (hi << 8));
    }
}

std::vector<uint8_t> encodeFlags(const FlagArray& flags, const std::vector<uint8_t>& oldBytes) {
    std::vector<uint8_t> out;
    out.reserve(std::max(kFlagFileSize, oldBytes.size()));
    for (int k = kFirstStoredFlag; k <= kLastStoredFlag; ++k) {
        uint16_t v = static_cast<uint16_t>(flags[size_t(k)]);
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t(v >> 8));
    }
    if (oldBytes.size() > kFlagFileSize) out.insert(out.end(), oldBytes.begin() + kFlagFileSize, oldBytes.end());
    return out;
}

}  // namespace morvane
