// Arbitrary bytes to the soundfont subset (as a whole file, and as the nine preset tables in a correct
// frame so that the index checks are reached at once) and to the MIDI program scan.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/midi_data.h"
#include "platform/audio/soundfont_subset.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void chunk(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    put32(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
}
void list(Bytes& out, const char* type, const Bytes& body) {
    Bytes b(type, type + 4);
    b.insert(b.end(), body.begin(), body.end());
    chunk(out, "LIST", b);
}

// The first nine bytes give each table's record count, the rest fill the records (zeros when short).
Bytes framed(const uint8_t* data, size_t size) {
    static const char* const ids[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
    static const size_t sizes[] = {38, 4, 10, 4, 22, 4, 10, 4, 46};
    if (size < 9) return {};
    size_t pos = 9;
    Bytes pdta;
    for (int t = 0; t < 9; ++t) {
        Bytes table(data[t] * sizes[t], 0);
        size_t take = std::min(table.size(), size - pos);
        if (take > 0) std::memcpy(table.data(), data + pos, take);
        pos += take;
        chunk(pdta, ids[t], table);
    }
    Bytes info, sdta, riff(Bytes{'s', 'f', 'b', 'k'}), file;
    chunk(info, "ifil", {2, 0, 1, 0});
    chunk(sdta, "smpl", Bytes(32, 0x11));
    list(riff, "INFO", info);
    list(riff, "sdta", sdta);
    list(riff, "pdta", pdta);
    chunk(file, "RIFF", riff);
    return file;
}

Bytes readAll(const platform::VirtualFile& file) {
    Bytes b(file.size());
    if (!file.read(0, b.data(), b.size())) __builtin_trap();
    return b;
}

void cut(Bytes bytes) {
    auto sf = platform::SoundfontSubset::openBytes(std::move(bytes));
    if (!sf) return;
    auto keep = [](int, int program) { return program % 2 == 0; };
    std::vector<platform::SoundfontPreset> kept;
    for (platform::SoundfontPreset p : sf->presets())
        if (keep(p.bank, p.program)) kept.push_back(p);
    auto file = sf->build(keep);
    if (!file) __builtin_trap();
    Bytes subset = readAll(*file);
    // The subset must parse again with exactly the kept presets, and cutting it again changes nothing.
    auto again = platform::SoundfontSubset::openBytes(subset);
    if (!again || again->presets() != kept) __builtin_trap();
    auto twice = again->build(keep);
    if (!twice || readAll(*twice) != subset) __builtin_trap();
    // Cut to some keys too: the same presets, and the same again.
    auto keys = [](int bank, int program) {
        platform::SoundfontSubset::Keys k;
        for (size_t key = size_t(bank + program) % 5; key < k.size(); key += 5) k.set(key);
        return k;
    };
    auto fewer = sf->build(keep, keys);
    Bytes cutToKeys = readAll(*fewer);
    auto reread = platform::SoundfontSubset::openBytes(cutToKeys);
    if (!reread || reread->presets() != kept) __builtin_trap();
    if (readAll(*reread->build(keep, keys)) != cutToKeys) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cut(Bytes(data, data + size));
    cut(framed(data, size));
    if (auto smf = platform::unwrapMidi(data, size)) {
        for (const platform::MidiProgramUse& use : platform::programsUsed(*smf))
            if (use.channel > 15 || use.bank > 127 || use.program > 127) __builtin_trap();
        (void)platform::keysPlayed(*smf);
    }
    return 0;
}
