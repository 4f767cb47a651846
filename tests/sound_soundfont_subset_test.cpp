// The soundfont subset (the virtual SF2 with only the presets a game's music needs) and the scan of the
// programs a MIDI file selects and the keys it plays.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <bitset>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/midi_data.h"
#include "platform/audio/soundfont_subset.h"
#include "sound_test_files.h"

using platform::MidiProgramUse;
using platform::SoundfontPreset;
using platform::SoundfontSubset;
using platform::VirtualFile;
using soundtest::Bytes;

namespace {

// ---- A small SF2 writer and reader for the tests ----

struct Gen {
    // One four-byte generator record, operator then amount, both little-endian in the file.
    // Depending on the operator the amount is an index, a signed value or a key range packed into
    // two bytes.
    uint16_t oper;
    uint16_t amount;
};
// A zone that stands first and names no instrument or sample is the global zone: what it holds
// serves as defaults for the zones after it. The order of zones therefore matters as much as their
// content.
struct Zone {
    std::vector<Gen> gens;
    int mods = 0;  // modulators, each with distinct bytes
};
struct Header {  // a preset or an instrument
    std::string name;
    // Program and bank are written for presets only. An instrument record has no fields for them,
    // so instruments leave both at 0.
    uint16_t program = 0;
    uint16_t bank = 0;
    std::vector<Zone> zones;
};
// Generator numbers of the SF2 format. A key range has to come first in its zone and the
// instrument or sample index last, an order the fonts below keep.
constexpr uint16_t kInstrument = 41;
constexpr uint16_t kSampleId = 53;
constexpr uint16_t kKeyRange = 43;
constexpr uint16_t kPan = 17;

// Writes exactly 20 bytes, cutting a longer name and filling a shorter one with zeros. The readers
// below stop at the first zero, so names used here must stay shorter than 20 characters.
void name20(Bytes& b, const std::string& name) {
    for (size_t i = 0; i < 20; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// Indices into Tables. kIds must list the ids in the same order, since assemble and
// describePresets walk both with one index, and that order is also the one in which the chunks
// stand in the file.
enum { Phdr, Pbag, Pmod, Pgen, Inst, Ibag, Imod, Igen, Shdr };
const char* const kIds[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
using Tables = std::vector<Bytes>;

// Presets in banks 0, 8 and 128; instrument 0 (a stereo pair) is shared by two presets, instrument 3 is
// used by none.
struct TestFont {
    // Strings opens with a global zone (pan only). The range 0x7F00 of its second zone has the low
    // key in the low byte: keys 0 to 127. Piano 2 names instrument 1 before instrument 0, which
    // shows whether renumbering follows the file or the order of use.
    std::vector<Header> presets = {
        {"Piano", 0, 0, {{{{kInstrument, 0}}, 1}}},
        {"Strings", 48, 0, {{{{kPan, 100}}, 2}, {{{kKeyRange, 0x7F00}, {kInstrument, 1}}, 0}}},
        {"Piano 2", 0, 8, {{{{kInstrument, 1}}, 0}, {{{kInstrument, 0}}, 1}}},
        {"Standard", 0, 128, {{{{kInstrument, 2}}, 0}}},
    };
    // Pans are signed 16-bit amounts: 0xFE0C is -500, the opposite of the 500 on the other side.
    // The range 0x2423 of Kit covers keys 0x23 to 0x24, that is 35 and 36.
    std::vector<Header> instruments = {
        {"Grand", 0, 0, {{{{kPan, 5}}, 1}, {{{kPan, 0xFE0C}, {kSampleId, 0}}, 0}, {{{kPan, 500}, {kSampleId, 1}}, 2}}},
        {"Bowed", 0, 0, {{{{kSampleId, 2}}, 0}}},
        {"Kit", 0, 0, {{{{kKeyRange, 0x2423}, {kSampleId, 2}}, 1}, {{{kSampleId, 0}}, 0}}},
        {"Spare", 0, 0, {{{{kSampleId, 1}}, 0}}},
    };
    Bytes smpl = Bytes(64, 0);

    TestFont() {
        // Multiplying by an odd number gives 64 distinct bytes, none of them zero, so data that is
        // shifted or left out cannot compare equal by chance.
        for (size_t i = 0; i < smpl.size(); ++i) smpl[i] = static_cast<uint8_t>(i * 7 + 1);
    }

    // Flattens the headers into the nine record tables, without chunk headers but with their
    // terminal records. Tests may spoil single bytes of the result before passing it to assemble.
    Tables tables() const {
        Tables t(9);
        // Runs on from the presets into the instruments, so that modulators of the two levels
        // differ as well. The default font has 8 modulators, which gives bytes 1 to 80 without
        // wrapping.
        int modSerial = 0;
        auto level = [&](const std::vector<Header>& headers, bool preset, Bytes& hdr, Bytes& bag, Bytes& mod,
                         Bytes& gen) {
            // Running totals of the records written so far. Each header stores the bag total, and
            // each bag the generator and modulator totals, as they stand before its own records
            // are added; the next record's value thus marks the end of its range.
            uint16_t bags = 0, gens = 0, mods = 0;
            auto header = [&](const Header& h) {
                name20(hdr, h.name);
                if (preset) {
                    soundtest::le16(hdr, h.program);
                    soundtest::le16(hdr, h.bank);
                }
                soundtest::le16(hdr, bags);
                // Three unused 32-bit fields complete the preset record: 20 + 2 + 2 + 2 + 12 = 38
                // bytes. An instrument record ends after the bag index, at 22.
                if (preset) hdr.insert(hdr.end(), 12, 0);
            };
            for (const Header& h : headers) {
                header(h);
                for (const Zone& z : h.zones) {
                    soundtest::le16(bag, gens);
                    soundtest::le16(bag, mods);
                    ++bags;
                    for (Gen g : z.gens) {
                        soundtest::le16(gen, g.oper);
                        soundtest::le16(gen, g.amount);
                        ++gens;
                    }
                    // The ten bytes follow from the serial number: modulator 0 holds 1 to 10,
                    // modulator 1 holds 11 to 20. The first byte alone tells modulators apart,
                    // which describePresets relies on.
                    for (int m = 0; m < z.mods; ++m, ++mods, ++modSerial)
                        for (int k = 0; k < 10; ++k) mod.push_back(static_cast<uint8_t>(modSerial * 10 + k + 1));
                }
            }
            // The terminal header and bag carry the final totals. Without them the last real
            // header and the last real zone would have no end.
            header(Header{preset ? "EOP" : "EOI", 0, 0, {}});
            soundtest::le16(bag, gens);
            soundtest::le16(bag, mods);
            gen.insert(gen.end(), 4, 0);
            mod.insert(mod.end(), 10, 0);
        };
        level(presets, true, t[Phdr], t[Pbag], t[Pmod], t[Pgen]);
        level(instruments, false, t[Inst], t[Ibag], t[Imod], t[Igen]);
        // A stereo pair (left, right) and a mono sample, then the terminal record.
        const char* names[] = {"Grand L", "Grand R", "Bow"};
        // The two halves of the stereo pair link to each other (0 to 1, 1 to 0). Types 4, 2 and 1
        // mean left, right and mono.
        const uint16_t links[] = {1, 0, 0};
        const uint16_t types[] = {4, 2, 1};
        for (int s = 0; s < 3; ++s) {
            name20(t[Shdr], names[s]);
            // Start, end, loop start, loop end and rate, counted in sample points rather than
            // bytes. Sample 2 runs from 16 to 22 and loops from 17 to 21, well inside the 32
            // points that the 64 bytes of smpl hold.
            for (uint32_t v : {uint32_t(s * 8), uint32_t(s * 8 + 6), uint32_t(s * 8 + 1), uint32_t(s * 8 + 5), 22050u})
                soundtest::le32(t[Shdr], v);
            t[Shdr].push_back(60);
            t[Shdr].push_back(0);
            soundtest::le16(t[Shdr], links[s]);
            soundtest::le16(t[Shdr], types[s]);
        }
        name20(t[Shdr], "EOS");
        // With the 20 bytes of the name this makes the 46 bytes of a sample header.
        t[Shdr].insert(t[Shdr].end(), 26, 0);
        return t;
    }

    Bytes bytes() const { return assemble(tables()); }

    // Wraps the tables in the RIFF structure. It takes them as an argument, not from tables(), so
    // that a test can build a file from spoiled ones.
    Bytes assemble(const Tables& t) const {
        auto chunk = [](Bytes& out, const char* id, const Bytes& body) {
            soundtest::text(out, id);
            // The size counts the body only. The pad byte after an odd body is left out of it,
            // though it does count towards the size of the enclosing list.
            soundtest::le32(out, static_cast<uint32_t>(body.size()));
            out.insert(out.end(), body.begin(), body.end());
            if (body.size() & 1) out.push_back(0);
        };
        auto list = [&](Bytes& out, const char* type, const Bytes& body) {
            Bytes b;
            // The four-character type is part of the list's body and so of its size; the smallest
            // valid list size is 4.
            soundtest::text(b, type);
            b.insert(b.end(), body.begin(), body.end());
            chunk(out, "LIST", b);
        };
        Bytes info, sdta, pdta, riff;
        chunk(info, "ifil", {2, 0, 1, 0});
        chunk(info, "INAM", {'T', 'e', 's', 't', 0});  // odd: padded
        chunk(sdta, "smpl", smpl);
        // The low bytes of 24-bit samples, one for each 16-bit point: half as many bytes as smpl.
        chunk(sdta, "sm24", Bytes(smpl.size() / 2, 0x5A));
        for (int i = 0; i < 9; ++i) chunk(pdta, kIds[i], t[i]);
        // The form type has to be in place before the lists are appended, since a RIFF file is
        // itself a chunk whose body begins with its type.
        soundtest::text(riff, "sfbk");
        list(riff, "INFO", info);
        list(riff, "sdta", sdta);
        list(riff, "pdta", pdta);
        Bytes file;
        chunk(file, "RIFF", riff);
        return file;
    }
};

// Offset of the first occurrence of a four-character id (the tests' sample data holds none).
size_t idAt(const Bytes& b, const char* id) {
    // Writing the bound as i + 4 <= size keeps it right for fewer than four bytes, where size - 4
    // would wrap around.
    for (size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], id, 4) == 0) return i;
    // A missing id fails the test without stopping it; the caller goes on with offset 0.
    ADD_FAILURE() << "no " << id;
    return 0;
}
uint32_t sizeAt(const Bytes& b, size_t at) {
    // The top byte is widened before its shift because a byte promotes to a signed int, which a
    // value of 0x80 or more shifted by 24 would overflow.
    return b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (uint32_t(b[at + 7]) << 24);
}
// A whole chunk, header included; for a list give its type.
Bytes chunkBytes(const Bytes& b, const char* id, bool list = false) {
    // A list's type stands 8 bytes into the chunk, after "LIST" and the size, so the start lies 8
    // bytes before the match. The pad byte of an odd chunk is not included.
    size_t at = idAt(b, id) - (list ? 8 : 0);
    return Bytes(b.begin() + long(at), b.begin() + long(at + 8 + sizeAt(b, at)));
}

uint16_t at16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// A readable account of each preset: its zones, their generators and modulators, and the instruments they
// name expanded in place, so that two files compare equal however their instruments are numbered.
std::vector<std::string> describePresets(const Bytes& file) {
    Tables t(9);
    for (int i = 0; i < 9; ++i) {
        t[i] = chunkBytes(file, kIds[i]);
        // Drops the id and size, so that record i starts at i times the record size.
        t[i].erase(t[i].begin(), t[i].begin() + 8);
    }
    auto zones = [&](int hdr, size_t recordSize, size_t field, size_t index, int bag, int gen, int mod, auto expand) {
        std::ostringstream out;
        // The field argument is the offset of the bag index within a header record: 24 for
        // presets, 20 for instruments. Reading record index + 1 is valid for the last real header
        // too, since the terminal record follows it.
        size_t b0 = at16(t[hdr], index * recordSize + field), b1 = at16(t[hdr], (index + 1) * recordSize + field);
        for (size_t b = b0; b < b1; ++b) {
            out << " [";
            // A bag is four bytes, the first generator and then the first modulator. Offsets 4 and
            // 6 therefore read the same two fields of the next bag, where this zone's ranges end.
            for (size_t g = at16(t[bag], b * 4); g < at16(t[bag], b * 4 + 4); ++g)
                out << expand(at16(t[gen], g * 4), at16(t[gen], g * 4 + 2)) << ' ';
            for (size_t m = at16(t[bag], b * 4 + 2); m < at16(t[bag], b * 4 + 6); ++m)
                out << "mod" << int(t[mod][m * 10]) << ' ';
            out << ']';
        }
        return out.str();
    };
    // An instrument is given by name and content and never by its index, which is what makes
    // differently numbered files comparable. Instruments that no preset names do not appear in the
    // account at all.
    auto instrument = [&](size_t i) {
        std::string name(reinterpret_cast<const char*>(&t[Inst][i * 22]));
        return "{" + name +
               zones(Inst, 22, 20, i, Ibag, Igen, Imod,
                     [](uint16_t op, uint16_t amount) { return std::to_string(op) + "=" + std::to_string(amount); }) +
               "}";
    };
    std::vector<std::string> presets;
    // The last record is the terminal one and is skipped. Adding 1 on the left avoids subtracting
    // from an unsigned count that may be 0.
    for (size_t p = 0; p + 1 < t[Phdr].size() / 38; ++p) {
        std::string name(reinterpret_cast<const char*>(&t[Phdr][p * 38]));
        presets.push_back(
            name + " " + std::to_string(at16(t[Phdr], p * 38 + 22)) + ":" + std::to_string(at16(t[Phdr], p * 38 + 20)) +
            zones(Phdr, 38, 24, p, Pbag, Pgen, Pmod, [&](uint16_t op, uint16_t amount) {
                return op == kInstrument ? instrument(amount) : std::to_string(op) + "=" + std::to_string(amount);
            }));
    }
    return presets;
}

Bytes readAll(const VirtualFile& f) {
    Bytes b(f.size());
    EXPECT_TRUE(f.read(0, b.data(), b.size()));
    return b;
}

// A null result fails the test but yields empty bytes, so the caller's comparison fails too
// instead of dereferencing null.
Bytes buildBytes(const SoundfontSubset& sf, const std::function<bool(int, int)>& keep) {
    auto file = sf.build(keep);
    EXPECT_NE(file, nullptr);
    return file ? readAll(*file) : Bytes{};
}

// Byte equality is possible here because the three remaining instruments are all in use and keep
// their numbers, and the writer above lays chunks out in the same order and with the same padding
// as the subset does.
TEST(SoundfontSubset, KeepingEveryPresetReproducesTheFile) {
    TestFont font;
    font.instruments.pop_back();  // an instrument no preset uses would be left out
    Bytes original = font.bytes();
    auto sf = SoundfontSubset::openBytes(original);
    ASSERT_TRUE(sf);
    EXPECT_EQ(sf->presets(), (std::vector<SoundfontPreset>{{0, 0}, {0, 48}, {8, 0}, {128, 0}}));
    EXPECT_EQ(buildBytes(*sf, [](int, int) { return true; }), original);
}

TEST(SoundfontSubset, KeepsTheChosenPresetsWithTheirInstrumentsRenumbered) {
    const Bytes original = TestFont().bytes();
    const std::vector<std::string> all = describePresets(original);
    struct Case {
        std::function<bool(int, int)> keep;
        std::vector<int> presets;      // indices into the original's presets
        std::vector<int> instruments;  // original instrument of each new one, in order
    };
    // Keeping presets 0 and 3 leaves instruments 0 and 2, so Kit moves from index 2 to 1 and the
    // generator naming it must follow. Bank 8 uses instrument 1 before 0, yet the new order is 0,
    // 1: that of the original file. Keeping nothing must still give a file that opens again.
    const Case cases[] = {
        {[](int bank, int program) { return program == 0 && bank != 8; }, {0, 3}, {0, 2}},
        {[](int, int program) { return program == 48; }, {1}, {1}},
        {[](int bank, int) { return bank == 8; }, {2}, {0, 1}},
        {[](int, int) { return false; }, {}, {}},
    };
    for (const Case& c : cases) {
        auto sf = SoundfontSubset::openBytes(original);
        ASSERT_TRUE(sf);
        Bytes subset = buildBytes(*sf, c.keep);
        std::string why;
        auto again = SoundfontSubset::openBytes(subset, &why);
        ASSERT_TRUE(again) << why;
        std::vector<SoundfontPreset> expected;
        std::vector<std::string> described;
        for (int p : c.presets) {
            expected.push_back(sf->presets()[size_t(p)]);
            described.push_back(all[size_t(p)]);
        }
        EXPECT_EQ(again->presets(), expected);
        EXPECT_EQ(describePresets(subset), described);

        Bytes inst = chunkBytes(subset, "inst");
        // Less the 8 bytes of chunk header, one 22-byte record per instrument plus the terminal
        // one. With no presets kept that is 22 bytes.
        ASSERT_EQ(inst.size() - 8, (c.instruments.size() + 1) * 22);
        for (size_t i = 0; i < c.instruments.size(); ++i)
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&inst[8 + i * 22])),
                      TestFont().instruments[size_t(c.instruments[i])].name);
        // Sample headers and sample data pass through unchanged.
        EXPECT_EQ(chunkBytes(subset, "shdr"), chunkBytes(original, "shdr"));
        EXPECT_EQ(chunkBytes(subset, "sdta", true), chunkBytes(original, "sdta", true));
    }
}

// Zones cut by the keys each preset is played at: a zone sounds only at the keys of its range (a zone
// without one at every key), and the cut leaves exactly those the keys reach, whatever the numbering.
TEST(SoundfontSubset, KeepsOnlyTheZonesOfTheKeysPlayed) {
    // Low key in the low byte, high key in the high byte: range(60, 127) gives 0x7F3C.
    auto range = [](uint16_t low, uint16_t high) { return Gen{kKeyRange, uint16_t(low | high << 8)}; };
    TestFont font;
    font.presets = {
        {"Lead", 5, 0,
         {{{{kPan, 1}}, 1}, {{range(0, 59), {kInstrument, 0}}, 0}, {{range(60, 127), {kInstrument, 1}}, 1}}},
        // Its second zone names nothing: ignored where it stands, but the global zone if it came first.
        // Only zones that are never cut have modulators, which are numbered through the file.
        {"Odd", 7, 0, {{{range(0, 10), {kInstrument, 3}}, 0}, {{{kPan, 3}}, 0}, {{range(20, 30), {kInstrument, 2}}, 0}}},
        {"Kit", 0, 128, {{{{kInstrument, 2}}, 0}}},
    };
    // Drums is named by both Odd and Kit, so its zones have to serve the keys of either preset.
    // Low and High split at key 60, as the zones of Lead that name them do.
    font.instruments = {
        {"Low", 0, 0, {{{range(0, 30), {kSampleId, 0}}, 0}, {{range(31, 59), {kSampleId, 1}}, 0}}},
        {"High", 0, 0, {{{range(60, 90), {kSampleId, 2}}, 0}, {{{kPan, 5}, {kSampleId, 1}}, 2}}},
        {"Drums", 0, 0, {{{range(35, 35), {kSampleId, 0}}, 0}, {{range(36, 36), {kSampleId, 1}}, 0},
                          {{range(38, 38), {kSampleId, 2}}, 0}}},
        {"Tiny", 0, 0, {{{range(0, 10), {kSampleId, 2}}, 0}}},
    };
    using Keys = SoundfontSubset::Keys;
    auto keys = [](std::initializer_list<int> list) {
        Keys k;
        for (int key : list) k.set(size_t(key));
        return k;
    };
    // Entries must be in ascending order of zone within a header, because they are erased from the
    // back.
    struct Cut {  // zones left out, in order: {preset or instrument, its index, the zone's index}
        bool instrument;
        size_t header, zone;
    };
    struct Case {
        const char* what;
        Keys lead, odd, drums;
        std::vector<Cut> cut;
    };
    // In "one key each", key 40 reaches only the lower zone of Lead, and in Low only the zone 31
    // to 59. Key 36 leaves the middle zone of Drums. Odd's first zone stays even where its keys 0
    // to 10 are not played, since without it the pan zone behind it would become global; only the
    // zone inside Tiny goes. A zone without a range stays as long as its preset plays some key.
    const Case cases[] = {
        {"every key", Keys().set(), Keys().set(), Keys().set(), {}},
        {"one key each",
         keys({40}),
         keys({25}),
         keys({36}),
         {{false, 0, 2}, {true, 0, 0}, {true, 2, 0}, {true, 2, 2}, {true, 3, 0}}},
        {"a key between the zones and one of the second instrument's range",
         keys({95, 61}),
         keys({15}),
         keys({37, 127}),
         {{false, 0, 1}, {false, 1, 2}, {true, 2, 0}, {true, 2, 1}, {true, 2, 2}, {true, 3, 0}}},
        {"no key at all", Keys(), Keys(), Keys(), {{false, 0, 1}, {false, 0, 2}, {false, 1, 2}, {false, 2, 0}, {true, 3, 0}}},
    };
    const Bytes original = font.bytes();
    for (const Case& c : cases) {
        auto sf = SoundfontSubset::openBytes(original);
        ASSERT_TRUE(sf);
        // The second function gives the keys each kept preset is played at. The three presets are
        // told apart by bank 128, then by program 5, with Odd as the rest.
        auto file = sf->build([](int, int) { return true; },
                              [&c](int bank, int program) { return bank == 128 ? c.drums : program == 5 ? c.lead : c.odd; });
        ASSERT_NE(file, nullptr);
        const Bytes subset = readAll(*file);
        TestFont expected = font;
        // Going backwards keeps the remaining indices valid: with zones 1 and 2 of Lead cut,
        // erasing 1 first would turn 2 into 1.
        for (auto it = c.cut.rbegin(); it != c.cut.rend(); ++it) {
            auto& zones = (it->instrument ? expected.instruments : expected.presets)[it->header].zones;
            zones.erase(zones.begin() + long(it->zone));
        }
        // The accounts are compared rather than the bytes, because the expected font still writes
        // instruments that its remaining presets no longer name, such as High when Lead plays only
        // key 40.
        EXPECT_EQ(describePresets(subset), describePresets(expected.bytes())) << c.what;
        // Cut again at the same keys, the subset stays as it is.
        auto again = SoundfontSubset::openBytes(subset);
        ASSERT_TRUE(again) << c.what;
        auto twice = again->build([](int, int) { return true; },
                                  [&c](int bank, int program) { return bank == 128 ? c.drums : program == 5 ? c.lead : c.odd; });
        EXPECT_EQ(readAll(*twice), subset) << c.what;
    }
}

// Whether any preset or instrument modulator changes a generator: the synthesizer cuts release tails only
// where no modulator changes the release time.
TEST(SoundfontSubset, TellsWhetherAModulatorChangesAGenerator) {
    constexpr uint16_t kRelease = 38;
    struct Case {
        const char* what;
        int table;
        uint16_t destination;
        int16_t amount;
        bool modulates;
    };
    for (const Case& c : std::vector<Case>{{"no modulator aims at it", Imod, 17, 300, false},
                                           {"an instrument modulator", Imod, kRelease, 1200, true},
                                           {"a preset modulator", Pmod, kRelease, -600, true},
                                           {"one of amount 0", Imod, kRelease, 0, false}}) {
        SCOPED_TRACE(c.what);
        TestFont font;
        Tables t = font.tables();
        Bytes& mod = t[size_t(c.table)];
        // Patches the table's first modulator record: destination in bytes 2 and 3, amount in
        // bytes 4 and 5, low byte first. An amount of -600 becomes A8 FD. The untouched modulators
        // cannot match, as their destination has a non-zero high byte (the first is 0x0403).
        mod[2] = uint8_t(c.destination & 0xFF), mod[3] = uint8_t(c.destination >> 8);
        mod[4] = uint8_t(uint16_t(c.amount) & 0xFF), mod[5] = uint8_t(uint16_t(c.amount) >> 8);
        auto sf = SoundfontSubset::openBytes(font.assemble(t));
        ASSERT_TRUE(sf);
        EXPECT_EQ(sf->modulates(kRelease), c.modulates);
    }
    // The terminal record does not count.
    TestFont font;
    Tables t = font.tables();
    Bytes& last = t[Imod];
    // The terminal record is the last 10 bytes, so size - 8 is the low byte of its destination and
    // size - 6 that of its amount. In a real record these values would count as a modulation of
    // the release.
    last[last.size() - 8] = kRelease, last[last.size() - 6] = 1;
    auto sf = SoundfontSubset::openBytes(font.assemble(t));
    ASSERT_TRUE(sf);
    EXPECT_FALSE(sf->modulates(kRelease));
}

TEST(SoundfontSubset, RefusesMalformedFiles) {
    struct Case {
        const char* name;
        // Runs on the tables before assembly, so chunk sizes still agree with the spoiled content;
        // spoilFile runs on the finished bytes, where sizes and ids themselves can be broken.
        void (*spoilTables)(Tables&);
        void (*spoilFile)(Bytes&);
        const char* reason;  // a word of the reason given
    };
    auto none = [](Tables&) {};
    auto noFile = [](Bytes&) {};
    // The indices chosen are the first bad ones: instrument 4 and sample 3 are the terminal
    // records. Piano 2 normally starts at bag 3, and 0 falls below the 1 of Strings before it. The
    // terminal instrument bag points at the terminal generator, so one more lies past the table. A
    // list size of 0 has no room even for the type.
    const Case cases[] = {
        {"truncated", none, [](Bytes& b) { b.resize(b.size() - 10); }, "past the end"},
        {"tiny", none, [](Bytes& b) { b.resize(10); }, "too short"},
        {"bad magic", none, [](Bytes& b) { b[11] = 'X'; }, "sfbk"},
        {"missing pdta", none, [](Bytes& b) { b[idAt(b, "pdta") + 3] = 'X'; }, "pdta"},
        {"misordered", none, [](Bytes& b) { std::memcpy(&b[idAt(b, "pmod")], "pmox", 4); }, "order"},
        {"instrument out of range", [](Tables& t) { t[Pgen][2] = 4; }, noFile, "instrument"},
        {"sample out of range", [](Tables& t) { t[Igen][t[Igen].size() - 6] = 3; }, noFile, "sample"},
        {"missing terminal", [](Tables& t) { t[Shdr].clear(); }, noFile, "terminal"},
        {"odd record size", [](Tables& t) { t[Phdr].pop_back(); }, noFile, "whole number"},
        {"decreasing bags", [](Tables& t) { t[Phdr][38 * 2 + 24] = 0; }, noFile, "decrease"},
        {"generator past the end", [](Tables& t) { t[Ibag][t[Ibag].size() - 4] += 1; }, noFile, "out of range"},
        {"list size too small", none, [](Bytes& b) { std::memset(&b[idAt(b, "INFO") - 4], 0, 4); }, "INFO"},
    };
    TestFont font;
    for (const Case& c : cases) {
        Tables t = font.tables();
        c.spoilTables(t);
        Bytes b = font.assemble(t);
        c.spoilFile(b);
        std::string why;
        EXPECT_FALSE(SoundfontSubset::openBytes(b, &why)) << c.name;
        // Checking the reason makes sure that a file was refused for the damage meant here and not
        // for some side effect of it.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(SoundfontSubset, ReadsAtEveryOffsetAndRefusesReadsOutside) {
    auto sf = SoundfontSubset::openBytes(TestFont().bytes());
    ASSERT_TRUE(sf);
    auto file = sf->build([](int, int program) { return program == 48; });
    const Bytes whole = readAll(*file);
    const uint64_t size = file->size();
    // Goes one past the end on purpose: reading 0 bytes at offset size is allowed, at size + 1 it
    // is refused. Lengths of 1 and 13 at each offset also cross the borders between the parts the
    // file is put together from.
    for (uint64_t offset = 0; offset <= size + 1; ++offset) {
        for (size_t n : {size_t{0}, size_t{1}, size_t{13}}) {
            // One byte more than needed, so that data() points at real storage when n is 0.
            Bytes part(n + 1, 0xEE);
            bool inside = offset + n <= size;
            ASSERT_EQ(file->read(offset, part.data(), n), inside) << offset << "+" << n;
            if (inside) {
                EXPECT_TRUE(std::equal(part.begin(), part.begin() + long(n), whole.begin() + long(offset)));
            }
        }
    }
    uint8_t byte;
    // In both reads offset plus length wraps around to 0 in 64 bits, so a bounds check that simply
    // adds the two would let them through.
    EXPECT_FALSE(file->read(UINT64_MAX, &byte, 1));
    EXPECT_FALSE(file->read(1, &byte, SIZE_MAX));
}

TEST(SoundfontSubset, ReadsTheOriginalFileThroughFromManyThreads) {
    Bytes original = TestFont().bytes();
    // The process id keeps test processes running at the same time from sharing a file.
    std::string path = std::filesystem::temp_directory_path() / ("morvane-sf2-" + std::to_string(getpid()) + ".sf2");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(original.data()), long(original.size()));
    auto sf = SoundfontSubset::open(path);
    ASSERT_TRUE(sf);
    auto keep = [](int bank, int) { return bank == 0; };
    auto file = sf->build(keep);
    // The expected bytes come from a copy in memory, independent of the file on disk that the
    // threads read.
    const Bytes expected = buildBytes(*SoundfontSubset::openBytes(original), keep);

    std::vector<std::thread> readers;
    std::atomic<int> mismatches{0};
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&, r] {
            // Starts 0 to 3 with steps of 3 reach each offset at which 17 bytes still fit, and
            // neighbouring windows overlap, so the threads keep reading the same places through
            // one shared object.
            for (uint64_t at = uint64_t(r); at + 17 <= file->size(); at += 3) {
                uint8_t buf[17];
                if (!file->read(at, buf, sizeof buf) || std::memcmp(buf, &expected[at], sizeof buf) != 0) ++mismatches;
            }
        });
    for (auto& t : readers) t.join();
    EXPECT_EQ(mismatches, 0);

    // A file cut short under us fails the reads that reach it, not the ones held in memory.
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    uint8_t buf[8];
    EXPECT_TRUE(file->read(0, buf, 8));
    // Adding 8 skips the id and size of smpl and lands on the first sample, which is read from the
    // file and not from memory.
    EXPECT_FALSE(file->read(idAt(expected, "smpl") + 8, buf, 8));
    std::filesystem::remove(path);

    std::string why;
    EXPECT_FALSE(SoundfontSubset::open(path, &why));
    EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
}

TEST(SoundfontSubset, CutsTheInstalledGeneralMidiSoundfont) {
    const char* path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    std::string why;
    auto sf = SoundfontSubset::open(path, &why);
    ASSERT_TRUE(sf) << why;
    // Takes the drum bank whole and programs 0 and 48 from whatever bank has them.
    auto keep = [](int bank, int program) { return bank == 128 || program == 0 || program == 48; };
    std::vector<SoundfontPreset> expected;
    for (SoundfontPreset p : sf->presets())
        if (keep(p.bank, p.program)) expected.push_back(p);
    // These two checks keep the test meaningful: the font must have presets to keep and others to
    // drop.
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), sf->presets().size());

    Bytes subset = buildBytes(*sf, keep);
    auto again = SoundfontSubset::openBytes(subset, &why);
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(again->presets(), expected);

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument stop the line from being parsed as a
    // function declaration.
    Bytes original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(chunkBytes(subset, "sdta", true), chunkBytes(original, "sdta", true));
}

// ---- Programs a MIDI file selects ----

using soundtest::Track;

TEST(MidiProgramScan, FindsEveryProgramWithTheBankInEffect) {
    struct Case {
        const char* name;
        Bytes smf;
        std::vector<MidiProgramUse> expected;
    };
    // Puts each event one tick after the one before. A list that begins with a data byte, such as
    // {7}, relies on running status and repeats the last channel status.
    auto one = [](std::initializer_list<std::initializer_list<uint8_t>> events) {
        Track t;
        for (auto e : events) t.event(1, e);
        t.end(0);
        return t;
    };
    // Bank select on channel 1 in the first track at tick 5, program changes in the second at 0 and 10.
    Track banks;
    banks.event(5, {0xB1, 0x00, 16});
    banks.end(0);
    Track programs;
    programs.event(0, {0xC1, 1});
    programs.event(10, {0xC1, 48});
    programs.end(0);
    // A track cut in the middle of its second event; the next track is still read.
    Bytes cut = soundtest::smf(1, {one({{0xC3, 7}, {0xC3, 8}})});
    // The end-of-track event with its delta takes 4 bytes; the fifth removed is the program byte
    // of the second event, leaving a status without data.
    cut.resize(cut.size() - 5);
    std::vector<Track> tracks = {one({{0xC4, 2}, {0xF4}, {0xC4, 9}}), one({{0xC5, 3}})};

    // Expected uses are {channel, bank, program}, sorted and without repeats. In the first case
    // bank 8 gives 8:5 and, by running status, 8:7, while controller 32 leaves the bank as it is;
    // 0:5 comes last in the piece but first in the list. In the merged case program 1 at tick 0
    // precedes the bank select at tick 5, and program 48 at tick 10 follows it.
    const Case cases[] = {
        {"running status and bank select",
         soundtest::smf(0, {one({{0xB0, 0, 8}, {0xB0, 32, 3}, {0xC0, 5}, {7}, {0xB0, 0, 0}, {0xC9, 0}, {0xC0, 5}})}),
         {{0, 0, 5}, {0, 8, 5}, {0, 8, 7}, {9, 0, 0}}},
        {"banks merged across tracks by time", soundtest::smf(1, {banks, programs}), {{1, 0, 1}, {1, 16, 48}}},
        {"sysex and meta events in between",
         soundtest::smf(0, {one({{0xC2, 1},
                                 {0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7},
                                 {0xF7, 2, 0x43, 0x12},
                                 {0xFF, 0x03, 3, 'a', 'b', 'c'},
                                 {0xC2, 2},
                                 {0xFF, 0x01, 0},
                                 {3}})}),
         {{2, 0, 1}, {2, 0, 2}, {2, 0, 3}}},
        {"truncated track", cut, {{3, 0, 7}}},
        {"an undefined status ends only its track", soundtest::smf(1, tracks), {{4, 0, 2}, {5, 0, 3}}},
        {"no tracks", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 1}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::programsUsed(c.smf), c.expected) << c.name;
}


// The keys a piece plays on each channel, or every key on every channel where the scan cannot be sure.
TEST(MidiKeyScan, FindsTheKeysOfEachChannelOrAllWhereUnsure) {
    using Keys = std::bitset<128>;
    auto track = [](std::initializer_list<std::initializer_list<uint8_t>> events) {
        Track t;
        for (auto e : events) t.event(1, e);
        t.end(0);
        return t;
    };
    auto keys = [](std::initializer_list<int> list) {
        Keys k;
        for (int key : list) k.set(size_t(key));
        return k;
    };
    Bytes cut = soundtest::smf(0, {track({{0x90, 60, 100}, {0x90, 62, 100}})});
    // Takes away the 4-byte end of track and the two data bytes of the second note. Key 60 was
    // read in full, yet the result has to be every key, as the rest of the track is unknown.
    cut.resize(cut.size() - 6);
    struct Case {
        const char* what;
        Bytes smf;
        std::map<int, Keys> expected;  // channel: keys; channels not named play none
        bool everyKey;
    };
    // In the first case 64 counts through running status, while 65 with velocity 0 is a note off
    // and 73 belongs to a key pressure event. Velocity 1 is enough for 72 to count. Where
    // programsUsed keeps what it found before a cut or an undefined status, this scan gives up on
    // the whole piece.
    const Case cases[] = {
        {"note ons, running status, velocity 0 and note offs aside, tracks merged",
         soundtest::smf(1, {track({{0x90, 60, 100}, {64, 90}, {65, 0}, {0x80, 66, 50}, {0x99, 36, 100}}),
                            track({{0xC1, 40}, {0x91, 72, 1}, {0xA1, 73, 5}, {0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7}})}),
         {{0, keys({60, 64})}, {1, keys({72})}, {9, keys({36})}},
         false},
        {"a Roland message may change which channel plays drums",
         soundtest::smf(0, {track({{0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x02, 0x18, 0xF7},
                                   {0x91, 40, 100}})}),
         {},
         true},
        {"a track cut short", cut, {}, true},
        {"an undefined status", soundtest::smf(0, {track({{0x90, 60, 100}, {0xF4}, {0x90, 61, 100}})}), {}, true},
    };
    for (const Case& c : cases) {
        const platform::MidiKeysPlayed played = platform::keysPlayed(c.smf);
        // Goes through all 16 channels, including those a case does not name, so a key credited to
        // the wrong channel fails as well as a missing one.
        for (size_t channel = 0; channel < 16; ++channel) {
            auto it = c.expected.find(int(channel));
            const Keys expected = c.everyKey ? Keys().set() : it == c.expected.end() ? Keys() : it->second;
            EXPECT_EQ(played.keys[channel], expected) << c.what << ", channel " << channel;
        }
    }
}

}  // namespace
