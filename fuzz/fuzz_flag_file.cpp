// Arbitrary bytes as a flag file: every length decodes, and saving keeps the bytes after the first 492.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "scenario/flag_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    morvane::FlagArray flags{};
    morvane::decodeFlags(data, size, flags);
    std::vector<uint8_t> old(data, data + size);
    std::vector<uint8_t> saved = morvane::encodeFlags(flags, old);
    if (saved.size() != std::max(old.size(), morvane::kFlagFileSize)) std::abort();
    for (size_t i = 0; i < old.size(); ++i)
        if (saved[i] != old[i]) std::abort();  // an odd last byte is the low byte of its flag: kept too
    morvane::FlagArray back{};
    morvane::decodeFlags(saved, back);
    if (back != flags) std::abort();
    return 0;
}
