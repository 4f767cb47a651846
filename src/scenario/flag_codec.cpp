/*
 * Converts between the flag array and its stored bytes; both directions walk the same flags in
 * ascending order, so decoding what was encoded gives the same values back.
 */
#include "scenario/flag_codec.h"

#include <algorithm>

#include "platform/files/byte_order.h"

namespace morvane {

void decodeFlags(const uint8_t* data, size_t size, FlagArray& flags) {
    for (int k = kFirstStoredFlag; k <= kLastStoredFlag; ++k) {
        size_t at = size_t(2 * (k - kFirstStoredFlag));
        const uint8_t b[2] = {at < size ? data[at] : uint8_t(0), at + 1 < size ? data[at + 1] : uint8_t(0)};
        flags[size_t(k)] = static_cast<int16_t>(platform::le16At(b));
    }
}

std::vector<uint8_t> encodeFlags(const FlagArray& flags, const std::vector<uint8_t>& oldBytes) {
    std::vector<uint8_t> out;
    out.reserve(std::max(kFlagFileSize, oldBytes.size()));
    for (int k = kFirstStoredFlag; k <= kLastStoredFlag; ++k)
        platform::putLe16(out, static_cast<uint16_t>(flags[size_t(k)]));
    // The size test keeps begin() + 492 within the old bytes: 500 old bytes pass on their last 8.
    if (oldBytes.size() > kFlagFileSize) out.insert(out.end(), oldBytes.begin() + kFlagFileSize, oldBytes.end());
    return out;
}

}  // namespace morvane
