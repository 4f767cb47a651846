#include "platform/audio/midi_data.h"

#include <cstring>

namespace platform {
namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

bool hasId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::optional<std::vector<uint8_t>> checkSmf(const uint8_t* data, size_t size) {
    if (size < 14 || !hasId(data, "MThd")) return std::nullopt;
    uint32_t headerLength = be32(data + 4);
    if (headerLength < 6 || headerLength > size - 8) return std::nullopt;
    uint16_t format = be16(data + 8);
    uint16_t tracks = be16(data + 10);
    uint16_t division = be16(data + 12);
    if (format > 1 || tracks == 0 || (format == 0 && tracks != 1) || division == 0) return std::nullopt;

    size_t pos = 8 + size_t{headerLength};
    unsigned found = 0;
    while (found < tracks) {
        if (size - pos < 8) return std::nullopt;
        uint32_t length = be32(data + pos + 4);
        if (length > size - pos - 8) return std::nullopt;
        if (hasId(data + pos, "MTrk")) ++found;  // other chunk types are skipped, as readers must
        pos += 8 + size_t{length};
    }
    return std::vector<uint8_t>(data, data + pos);
}

}  // namespace

std::optional<std::vector<uint8_t>> unwrapMidi(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 12) return std::nullopt;
    if (!hasId(data, "RIFF")) return checkSmf(data, size);

    if (!hasId(data + 8, "RMID")) return std::nullopt;
    // A RIFF size that claims more than the file holds is clipped to the file: some writers leave it wrong.
    size_t end = size;
    uint32_t riffSize = le32(data + 4);
    if (riffSize >= 4 && riffSize <= size - 8) end = 8 + size_t{riffSize};
    size_t pos = 12;
    while (end - pos >= 8) {
        uint32_t length = le32(data + pos + 4);
        if (length > end - pos - 8) return std::nullopt;
        if (hasId(data + pos, "data")) return checkSmf(data + pos + 8, length);
        pos += 8 + size_t{length} + (length & 1);  // RIFF chunks are padded to an even size
        if (pos > end) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace platform
