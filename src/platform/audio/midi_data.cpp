#include "platform/audio/midi_data.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/files/byte_order.h"
#include "platform/files/riff.h"

namespace platform {
namespace {

bool hasId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::optional<std::vector<uint8_t>> checkSmf(const uint8_t* data, size_t size) {
    if (size < 14 || !hasId(data, "MThd")) return std::nullopt;
    uint32_t headerLength = be32At(data + 4);
    if (headerLength < 6 || headerLength > size - 8) return std::nullopt;
    uint16_t format = be16At(data + 8);
    uint16_t tracks = be16At(data + 10);
    uint16_t division = be16At(data + 12);
    if (format > 1 || tracks == 0 || (format == 0 && tracks != 1) || division == 0) return std::nullopt;

    size_t pos = 8 + size_t{headerLength};
    unsigned found = 0;
    while (found < tracks) {
        if (size - pos < 8) return std::nullopt;
        uint32_t length = be32At(data + pos + 4);
        if (length > size - pos - 8) return std::nullopt;
        if (hasId(data + pos, "MTrk")) ++found;  // other chunk types are skipped, as readers must
        pos += 8 + size_t{length};
    }
    return std::vector<uint8_t>(data, data + pos);
}

// The bank selects and program changes of one track, at their absolute ticks.
struct ProgramEvent {
    uint64_t tick;
    uint8_t channel;
    bool bankSelect;
    uint8_t value;
};

// What a track plays besides, for keysPlayed.
struct TrackNotes {
    std::array<std::bitset<128>, 16> keys;
    bool unsure = false;  // read only in part, or a SysEx message that may change the channels' kinds
};

bool readVarLen(const uint8_t* data, size_t size, size_t& pos, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= size) return false;
        uint8_t b = data[pos++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

void scanTrack(const uint8_t* data, size_t size, std::vector<ProgramEvent>& out, TrackNotes& notes) {
    size_t pos = 0;
    uint64_t tick = 0;
    uint8_t running = 0;
    while (pos < size) {
        uint32_t delta = 0;
        if (!readVarLen(data, size, pos, delta) || pos >= size) {
            notes.unsure = true;
            return;
        }
        tick += delta;
        uint8_t status = data[pos];
        if (status & 0x80) {
            ++pos;
        } else if (running != 0) {
            status = running;
        } else {
            notes.unsure = true;
            return;
        }
        if (status < 0xF0) {
            // Running status survives meta and sysex events here: lenient readers keep it, and keeping
            // more presets than needed is harmless.
            running = status;
            size_t length = (status & 0xE0) == 0xC0 ? 1 : 2;  // program change and channel pressure: one
            uint8_t first = size - pos >= length ? data[pos] : 0x80;
            uint8_t second = length == 2 && size - pos >= 2 ? data[pos + 1] : 0;
            if ((first | second) & 0x80) {
                notes.unsure = true;
                return;
            }
            pos += length;
            uint8_t channel = status & 0x0F;
            if ((status & 0xF0) == 0xB0 && first == 0) out.push_back({tick, channel, true, second});
            if ((status & 0xF0) == 0xC0) out.push_back({tick, channel, false, first});
            if ((status & 0xF0) == 0x90 && second > 0) notes.keys[channel].set(first);
        } else if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
            uint8_t type = 0;
            if (status == 0xFF) {
                if (pos >= size) {
                    notes.unsure = true;
                    return;
                }
                type = data[pos++];
            }
            uint32_t length = 0;
            if (!readVarLen(data, size, pos, length) || length > size - pos) {
                notes.unsure = true;
                return;
            }
            // GM System On and the other universal messages leave channel 10 the drum channel.
            const bool universal = status == 0xF0 && length > 0 && (data[pos] == 0x7E || data[pos] == 0x7F);
            if (status != 0xFF && !universal) notes.unsure = true;
            pos += length;
            if (status == 0xFF && type == 0x2F) return;  // end of track
        } else {
            notes.unsure = true;
            return;  // system common and real-time messages have no place in a file
        }
    }
}

// Every track of the file; false when the bytes are not one.
bool scanTracks(const std::vector<uint8_t>& smf, std::vector<ProgramEvent>& events, TrackNotes& notes) {
    const uint8_t* data = smf.data();
    const size_t size = smf.size();
    if (size < 14 || !hasId(data, "MThd")) return false;
    uint32_t headerLength = be32At(data + 4);
    if (headerLength > size - 8) return false;
    size_t pos = 8 + size_t{headerLength};
    while (size - pos >= 8) {
        const uint32_t declared = be32At(data + pos + 4);
        size_t length = std::min<size_t>(declared, size - pos - 8);  // a cut track: what is there
        if (hasId(data + pos, "MTrk")) {
            scanTrack(data + pos + 8, length, events, notes);
            if (length < declared) notes.unsure = true;
        }
        pos += 8 + length;
    }
    return true;
}

}  // namespace

std::vector<MidiProgramUse> programsUsed(const std::vector<uint8_t>& smf) {
    std::vector<ProgramEvent> events;
    TrackNotes notes;
    if (!scanTracks(smf, events, notes)) return {};
    // Tracks play side by side: order by time, and at equal times by track.
    std::stable_sort(events.begin(), events.end(),
                     [](const ProgramEvent& a, const ProgramEvent& b) { return a.tick < b.tick; });

    uint8_t bank[16] = {};
    std::set<MidiProgramUse> found;
    for (const ProgramEvent& e : events) {
        if (e.bankSelect)
            bank[e.channel] = e.value;
        else
            found.insert(MidiProgramUse{e.channel, bank[e.channel], e.value});
    }
    return {found.begin(), found.end()};
}

MidiKeysPlayed keysPlayed(const std::vector<uint8_t>& smf) {
    std::vector<ProgramEvent> events;
    TrackNotes notes;
    MidiKeysPlayed played;
    if (!scanTracks(smf, events, notes)) return played;
    if (notes.unsure) {
        for (auto& keys : played.keys) keys.set();
        return played;
    }
    played.keys = notes.keys;
    return played;
}

std::optional<std::vector<uint8_t>> unwrapMidi(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 12) return std::nullopt;
    if (!hasId(data, "RIFF")) return checkSmf(data, size);

    if (!hasId(data + 8, "RMID")) return std::nullopt;
    // A RIFF size that claims more than the file holds is clipped to the file: some writers leave it wrong.
    size_t end = size;
    uint32_t riffSize = le32At(data + 4);
    if (riffSize >= 4 && riffSize <= size - 8) end = 8 + size_t{riffSize};
    RiffChunks chunks(data, end, 12);
    for (RiffChunk chunk; chunks.next(chunk);) {
        if (!chunk.fits) return std::nullopt;
        if (chunk.is("data")) return checkSmf(chunk.data, chunk.length);
    }
    return std::nullopt;
}

}  // namespace platform
