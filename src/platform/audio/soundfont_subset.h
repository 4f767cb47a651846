#pragma once
// A soundfont cut down to the presets the game's music can select. The synthesizer builds zone tables for
// every preset of a soundfont when it loads it; a virtual SF2 file that holds only the needed presets
// saves most of that memory. Pure byte work: the sample data is never read here, only passed through.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SoundfontPreset {
    uint16_t bank = 0;
    uint16_t program = 0;
    bool operator==(const SoundfontPreset&) const = default;
};

class SoundfontSource;  // random-access reads of the original file, or of bytes in memory

// An SF2 file put together from parts held in memory and ranges of the original file. Immutable once
// built: reads at any offset are safe from any number of threads at once.
class VirtualFile {
public:
    uint64_t size() const { return size_; }
    // Copies n bytes at offset into out; false when the range lies outside the file or the original
    // cannot be read (then out holds garbage).
    bool read(uint64_t offset, void* out, size_t n) const;

private:
    friend class SoundfontSubset;
    struct Part {
        uint64_t start = 0;
        uint64_t length = 0;
        bool fromSource = false;
        uint64_t sourceOffset = 0;   // when fromSource
        std::vector<uint8_t> bytes;  // otherwise
    };
    void append(std::vector<uint8_t> bytes);
    void appendSource(uint64_t offset, uint64_t length);

    std::shared_ptr<const SoundfontSource> source_;
    std::vector<Part> parts_;
    uint64_t size_ = 0;
};

class SoundfontSubset {
public:
    // Reads the file's RIFF structure and its preset data (the hydra), never the sample data. nullopt, with
    // a reason in *why, when the file cannot be read or is not a well-formed SF2: bad magic, a chunk past
    // the end, the INFO/sdta/pdta lists missing or misordered, the nine pdta chunks missing or misordered,
    // a table that is not a whole number of records or lacks its terminal record, bag, generator or
    // modulator indices decreasing or out of range, instrument or sample indices out of range.
    // The file is held open (one descriptor, read with pread) for as long as this object or a virtual
    // file built from it lives.
    static std::optional<SoundfontSubset> open(const std::string& path, std::string* why = nullptr);
    // The same from bytes in memory (tests, fuzzing).
    static std::optional<SoundfontSubset> openBytes(std::vector<uint8_t> bytes, std::string* why = nullptr);

    // Every preset of the file, in file order.
    const std::vector<SoundfontPreset>& presets() const { return presets_; }
    // Whether a modulator of any preset or instrument zone changes the generator (an SF2 generator
    // number) by a non-zero amount: then a voice's own value of it is not the one it sounds with.
    bool modulates(uint16_t generator) const;

    using Keys = std::bitset<128>;
    // A virtual SF2 holding only the presets for which keep(bank, program) is true, in their original
    // order with their zones, generators and modulators unchanged, and the instruments they use (in
    // original order, renumbered). Every sample header is kept so sample indices stay the same. INFO and
    // pdta are held in memory; the sdta list is read from the original on demand, byte for byte.
    // Never null: when no preset is kept the result is a valid SF2 with zero presets and zero
    // instruments (terminal records only).
    // keys(bank, program), when given, names the keys a kept preset is ever played at: a zone whose key
    // range holds none of them is left out (a note only sounds the zones its key lies in), and so is an
    // instrument that only such zones name. A key range counts where the format puts it, as the zone's
    // first generator. A zone without one and a zone that names no instrument or sample (the global
    // zone, where it comes first) are always kept, and so is the first zone where such a zone follows.
    std::unique_ptr<VirtualFile> build(const std::function<bool(int bank, int program)>& keep,
                                       const std::function<Keys(int bank, int program)>& keys = {}) const;

private:
    struct Table {
        size_t at = 0;     // offset of the first record in pdta_
        size_t count = 0;  // records, the terminal one included
    };
    enum TableIndex { Phdr, Pbag, Pmod, Pgen, Inst, Ibag, Imod, Igen, Shdr, TableCount };

    static std::optional<SoundfontSubset> parse(std::shared_ptr<const SoundfontSource> source, std::string* why);
    const uint8_t* record(TableIndex t, size_t i) const;

    std::shared_ptr<const SoundfontSource> source_;
    std::vector<uint8_t> info_;  // the whole INFO list chunk, header and pad byte included
    uint64_t sdtaAt_ = 0;        // offset of the sdta list chunk header in the original
    uint64_t sdtaLength_ = 0;    // header and body, without the pad byte
    std::vector<uint8_t> pdta_;  // body of the pdta list, after its type
    Table tables_[TableCount];
    std::vector<SoundfontPreset> presets_;
};

}  // namespace platform
