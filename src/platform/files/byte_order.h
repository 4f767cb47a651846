#pragma once
// Little- and big-endian integers in byte buffers: the file formats we read and write (BMP, RIFF waves and
// soundfonts, MIDI, the scenario and flag files) all store their numbers so.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

constexpr uint16_t le16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
constexpr uint32_t le32At(const uint8_t* p) { return uint32_t(le16At(p)) | uint32_t(le16At(p + 2)) << 16; }
constexpr uint16_t be16At(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
constexpr uint32_t be32At(const uint8_t* p) { return uint32_t(be16At(p)) << 16 | be16At(p + 2); }

inline void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}
inline void putBe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
inline void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    putBe16(out, v >> 16);
    putBe16(out, v & 0xFFFF);
}

// In place, over bytes that are already there (a length filled in once the data is known).
inline void setLe16At(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void setLe32At(uint8_t* p, uint32_t v) {
    setLe16At(p, v & 0xFFFF);
    setLe16At(p + 2, v >> 16);
}

}  // namespace platform
