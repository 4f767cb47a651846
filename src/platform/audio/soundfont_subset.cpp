/*
 * Cuts a soundfont down to chosen presets without loading its samples. Parsing checks the whole
 * structure once and keeps INFO and the pdta tables in memory, but just the position of the sample
 * data. Building then finds the zones that can sound at the wanted keys, copies them into new
 * tables with renumbered indices, and strings these together with the untouched sample data as a
 * virtual file that reads through to the source. Building does no range checks of its own: it
 * relies on parsing having refused every index that leads outside its table.
 */
#include "platform/audio/soundfont_subset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/byte_order.h"
#include "platform/files/files.h"
#include "platform/files/riff.h"

namespace platform {

// The bytes of the soundfont, shared between the subset and the virtual files built from it, so
// that a virtual file can still read samples after the subset is gone.
class SoundfontSource {
public:
    virtual ~SoundfontSource() = default;
    virtual uint64_t size() const = 0;
    // Whole range or false; the caller has checked it against size().
    virtual bool read(uint64_t offset, void* out, size_t n) const = 0;
};

namespace {

class MemorySource : public SoundfontSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read(uint64_t offset, void* out, size_t n) const override {
        // Compared by subtraction, because offset + n could wrap around and pass.
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        if (n > 0) std::memcpy(out, bytes_.data() + offset, n);
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
};

// pread keeps no file position, so one descriptor serves every thread.
class FileSource : public SoundfontSource {
public:
    // Takes over the descriptor and closes it when destroyed, which is why copying is deleted: a
    // copy would close it twice.
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t n) const override {
        auto* p = static_cast<uint8_t*>(out);
        while (n > 0) {
            // pread may return fewer bytes than asked for, so the loop goes on from where it
            // stopped; an interrupted call has moved nothing and is simply repeated.
            ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;  // an error, or the file shrank under us
            p += got;
            offset += static_cast<uint64_t>(got);
            n -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

bool hasId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

constexpr const char* kTableIds[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
// The bytes per record of the table at the same place in kTableIds. Both arrays are indexed by
// TableIndex, so the three must keep one order.
constexpr size_t kRecordSizes[] = {38, 4, 10, 4, 22, 4, 10, 4, 46};
constexpr uint16_t kGenInstrument = 41;
constexpr uint16_t kGenKeyRange = 43;
constexpr uint16_t kGenSampleId = 53;

}  // namespace

void VirtualFile::append(std::vector<uint8_t> bytes) {
    Part part;
    // Each part starts where the file ended so far, so the parts lie in order without gaps; read
    // depends on this.
    part.start = size_;
    part.length = bytes.size();
    part.bytes = std::move(bytes);
    size_ += part.length;
    parts_.push_back(std::move(part));
}

void VirtualFile::appendSource(uint64_t offset, uint64_t length) {
    Part part;
    part.start = size_;
    part.length = length;
    part.fromSource = true;
    part.sourceOffset = offset;
    size_ += length;
    parts_.push_back(std::move(part));
}

bool VirtualFile::read(uint64_t offset, void* out, size_t n) const {
    if (offset > size_ || n > size_ - offset) return false;
    auto* p = static_cast<uint8_t*>(out);
    for (const Part& part : parts_) {
        if (n == 0) break;
        // Skips the parts that end at or before the offset, empty ones included. With parts of 100
        // and 50 bytes, a read of 20 at 90 takes 10 from the first, which moves the offset to 100,
        // and then 10 from the start of the second.
        if (offset >= part.start + part.length) continue;
        uint64_t within = offset - part.start;
        size_t take = static_cast<size_t>(std::min<uint64_t>(n, part.length - within));
        if (part.fromSource) {
            if (!source_->read(part.sourceOffset + within, p, take)) return false;
        } else {
            std::memcpy(p, part.bytes.data() + within, take);
        }
        p += take;
        offset += take;
        n -= take;
    }
    return n == 0;
}

std::optional<SoundfontSubset> SoundfontSubset::open(const std::string& path, std::string* why) {
    FileError error;
    uint64_t size = 0;
    int fd = openForReading(path, &error, false, &size);
    if (fd < 0) {
        if (why)
            *why = error.errorNumber ? std::string("cannot open the file: ") + std::strerror(error.errorNumber)
                                     : error.text;
        return std::nullopt;
    }
    if (size > kSoundfontCap.bytes) {
        ::close(fd);
        if (why) *why = overCapText(path, size, kSoundfontCap);
        return std::nullopt;
    }
    // The FileSource owns the descriptor from here on, so a parse that fails closes it by dropping
    // the last reference.
    return parse(std::make_shared<FileSource>(fd, size), why);
}

std::optional<SoundfontSubset> SoundfontSubset::openBytes(std::vector<uint8_t> bytes, std::string* why) {
    return parse(std::make_shared<MemorySource>(std::move(bytes)), why);
}

// Does not check i, which must be below the table's count; the terminal record counts as one.
const uint8_t* SoundfontSubset::record(TableIndex t, size_t i) const {
    return pdta_.data() + tables_[t].at + i * kRecordSizes[t];
}

bool SoundfontSubset::modulates(uint16_t generator) const {
    // A modulator record: source, destination, amount, amount source, transform; the last is terminal.
    for (TableIndex t : {Pmod, Imod})
        for (size_t i = 0; i + 1 < tables_[t].count; ++i) {
            // The destination is at byte 2 and the amount at byte 4. A modulator with amount 0 has
            // no effect and is passed over. The answer is for the whole soundfont, not for one
            // preset.
            const uint8_t* r = record(t, i);
            if (le16At(r + 2) == generator && le16At(r + 4) != 0) return true;
        }
    return false;
}

std::optional<SoundfontSubset> SoundfontSubset::parse(std::shared_ptr<const SoundfontSource> source, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<SoundfontSubset> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const uint64_t fileSize = source->size();
    uint8_t head[12];
    if (fileSize < 12) return fail("too short for a RIFF file");
    if (!source->read(0, head, 12)) return fail("cannot read the file");
    if (!hasId(head, "RIFF") || !hasId(head + 8, "sfbk")) return fail("not a RIFF sfbk file");
    // Added in 64 bits, since a length near the top of 32 bits would wrap to a small end. Bytes of
    // the file after this end are tolerated and not looked at.
    const uint64_t riffEnd = 8 + uint64_t{le32At(head + 4)};
    if (riffEnd > fileSize) return fail("the RIFF chunk runs past the end of the file");

    // The three lists, in this order; anything after pdta is ignored (and left out of a subset).
    const char* listTypes[] = {"INFO", "sdta", "pdta"};
    RiffChunk lists[3];
    RiffChunks chunks([&source](uint64_t at, uint8_t* out, size_t n) { return source->read(at, out, n); }, 12,
                      riffEnd);
    for (int i = 0; i < 3; ++i) {
        RiffChunk& list = lists[i];
        const bool there = chunks.next(list);
        if (!there && chunks.stop() == RiffStop::ReadError) return fail("cannot read the file");
        // Room for the list's header and its type.
        if (!there || riffEnd - list.at < 12) return fail(std::string("the ") + listTypes[i] + " list is missing");
        uint8_t type[4];
        if (!source->read(list.dataAt, type, 4)) return fail("cannot read the file");
        if (!list.is("LIST") || !hasId(type, listTypes[i]))
            return fail(std::string("the ") + listTypes[i] + " list is missing or out of order");
        // The minimum of 4 covers the list type, and the subtraction of 4 from the pdta length
        // further down would wrap without it.
        if (list.length < 4 || !list.fits) return fail(std::string("the ") + listTypes[i] + " list runs past the end");
    }

    SoundfontSubset sf;
    sf.source_ = source;

    // INFO is small and kept whole; its sub-chunks must at least lie inside it.
    const RiffChunk& info = lists[0];
    // Room for the list's header, its data and the pad byte after an odd length: 5 bytes of data
    // take 8 + 5 + 1 = 14. The pad is not read but stays the zero that resize put there.
    sf.info_.resize(8 + size_t{info.length} + (info.length & 1));
    if (!source->read(info.at, sf.info_.data(), 8 + size_t{info.length})) return fail("cannot read the file");
    if (RiffChunks(sf.info_.data(), 8 + size_t{info.length}, 12).finish() != RiffStop::End)
        return fail("an INFO sub-chunk runs past the end of its list");

    // sdta: only the sub-chunk headers are read.
    {
        const RiffStop stop = chunks.inside(lists[1]).finish();
        if (stop == RiffStop::ReadError) return fail("cannot read the file");
        if (stop != RiffStop::End) return fail("an sdta sub-chunk runs past the end of its list");
        sf.sdtaAt_ = lists[1].at;
        // Counts the list's header but not its pad byte, which build adds itself.
        sf.sdtaLength_ = 8 + uint64_t{lists[1].length};
    }

    // pdta: the nine tables, in order, each whole records with a terminal one.
    const RiffChunk& pdta = lists[2];
    sf.pdta_.resize(pdta.length - 4);
    if (!source->read(pdta.dataAt + 4, sf.pdta_.data(), sf.pdta_.size())) return fail("cannot read the file");
    {
        int next = 0;
        const uint8_t* base = sf.pdta_.data();
        RiffChunks tables(base, sf.pdta_.size());
        for (RiffChunk chunk; tables.next(chunk) && chunk.fits;) {
            // Chunks after the ninth are ignored but still walked, so that one running past the
            // end is refused all the same.
            if (next == TableCount) continue;
            if (!chunk.is(kTableIds[next]))
                return fail(std::string("the ") + kTableIds[next] + " chunk is missing or out of order");
            if (chunk.length % kRecordSizes[next] != 0)
                return fail(std::string("the ") + kTableIds[next] + " chunk is not a whole number of records");
            // A length of 0 passes the test for whole records, yet the loops and sizes below
            // subtract the terminal record from the count and would wrap.
            if (chunk.length == 0)
                return fail(std::string("the ") + kTableIds[next] + " chunk lacks its terminal record");
            // Kept as an offset into pdta_ rather than a pointer, so it stays right when the
            // subset is copied or moved.
            sf.tables_[next] = Table{static_cast<size_t>(chunk.data - base), chunk.length / kRecordSizes[next]};
            ++next;
        }
        if (tables.stop() != RiffStop::End) return fail("a pdta sub-chunk runs past the end of its list");
        if (next < TableCount) return fail(std::string("the ") + kTableIds[next] + " chunk is missing");
    }

    // Each header's index into the next table: never decreasing, and the terminal record's index names at
    // most the next table's terminal record, so every range [i, i+1) lies inside real records.
    auto checkIndices = [&sf](TableIndex t, size_t field, TableIndex target) {
        size_t previous = 0;
        for (size_t i = 0; i < sf.tables_[t].count; ++i) {
            size_t index = le16At(sf.record(t, i) + field);
            if (index < previous) return false;
            previous = index;
        }
        // As the indices never decrease, the last is the largest and the one that needs comparing.
        // Indices 0, 2, 2, 5 pass with a next table of 6 records; the second entry then has the
        // empty range [2, 2).
        return previous < sf.tables_[target].count;
    };
    if (!checkIndices(Phdr, 24, Pbag)) return fail("preset bag indices decrease or are out of range");
    if (!checkIndices(Pbag, 0, Pgen)) return fail("preset generator indices decrease or are out of range");
    if (!checkIndices(Pbag, 2, Pmod)) return fail("preset modulator indices decrease or are out of range");
    if (!checkIndices(Inst, 20, Ibag)) return fail("instrument bag indices decrease or are out of range");
    if (!checkIndices(Ibag, 0, Igen)) return fail("instrument generator indices decrease or are out of range");
    if (!checkIndices(Ibag, 2, Imod)) return fail("instrument modulator indices decrease or are out of range");

    auto checkTargets = [&sf](TableIndex t, uint16_t oper, TableIndex target) {
        for (size_t i = 0; i + 1 < sf.tables_[t].count; ++i) {
            const uint8_t* r = sf.record(t, i);
            // The terminal record is no valid target: in a table of 3 records, 0 and 1 may be
            // named, and 2 is refused.
            if (le16At(r) == oper && size_t{le16At(r + 2)} + 1 >= sf.tables_[target].count) return false;
        }
        return true;
    };
    if (!checkTargets(Pgen, kGenInstrument, Inst)) return fail("a preset zone names an instrument that does not exist");
    if (!checkTargets(Igen, kGenSampleId, Shdr)) return fail("an instrument zone names a sample that does not exist");

    for (size_t i = 0; i + 1 < sf.tables_[Phdr].count; ++i) {
        const uint8_t* r = sf.record(Phdr, i);
        // One entry for each record but the terminal one, in file order, so an index into presets_
        // is also the index of the phdr record; build uses it as both.
        sf.presets_.push_back(SoundfontPreset{le16At(r + 22), le16At(r + 20)});
    }
    return sf;
}

std::unique_ptr<VirtualFile> SoundfontSubset::build(const std::function<bool(int bank, int program)>& keep,
                                                    const std::function<Keys(int bank, int program)>& keys) const {
    using Bytes = std::vector<uint8_t>;
    auto bagStart = [this](TableIndex header, size_t field, size_t i) {
        // The start of record i's range in the next table. Asked for i + 1 it gives the end of
        // that range, which the terminal record supplies for the last real one. Despite the name
        // it also serves bags, for their generators (field 0) and modulators (field 2).
        return size_t{le16At(record(header, i) + field)};
    };
    auto appendRecord = [this](Bytes& out, TableIndex t, size_t i) {
        const uint8_t* r = record(t, i);
        out.insert(out.end(), r, r + kRecordSizes[t]);
        // Returns an offset, because a pointer would dangle once a later record makes the vector
        // grow.
        return out.size() - kRecordSizes[t];
    };

    struct Level {
        TableIndex header, bag, mod, gen;
        size_t bagField;
    };
    const Level presetLevel{Phdr, Pbag, Pmod, Pgen, 24}, instrumentLevel{Inst, Ibag, Imod, Igen, 20};

    // The keys a zone sounds at.
    auto zoneKeys = [this, &bagStart](TableIndex bag, TableIndex gen, size_t b) {
        const size_t first = bagStart(bag, 0, b);
        // A key range counts only as the zone's first generator. The low byte is the lowest key
        // and the high byte the highest: 0x3C24 means keys 36 to 60. A zone without a range of its
        // own is taken to sound at every key, even if the global zone has one, so a doubtful zone
        // is kept.
        if (first < bagStart(bag, 0, b + 1) && le16At(record(gen, first)) == kGenKeyRange) {
            const uint16_t range = le16At(record(gen, first) + 2);
            const unsigned low = range & 0xFF, high = range >> 8;
            Keys k;
            for (unsigned key = low; key <= high && key < 128; ++key) k.set(key);
            // A range that is reversed or lies above 127 sets no key and falls through to every
            // key, so that the zone is kept rather than lost.
            if (k.any()) return k;
        }
        return Keys().set();
    };
    auto zoneNames = [this, &bagStart](TableIndex bag, TableIndex gen, uint16_t oper, size_t b) {
        for (size_t g = bagStart(bag, 0, b); g < bagStart(bag, 0, b + 1); ++g)
            if (le16At(record(gen, g)) == oper) return true;
        return false;
    };
    // Whether a zone b of header h, played at the keys wanted, may sound. A zone that names nothing is
    // the global zone when it comes first and is ignored after, so the first zone stays where one
    // follows: it must not come first by the cut.
    auto zoneSounds = [&](const Level& lv, uint16_t oper, size_t h, size_t b, const Keys& wanted) {
        if (!zoneNames(lv.bag, lv.gen, oper, b) || (zoneKeys(lv.bag, lv.gen, b) & wanted).any()) return true;
        // Dropping a later zone leaves the first in its place, so only the first needs a look at
        // what follows. Say zone 0 covers keys 0 to 40, zone 1 names nothing and key 60 is wanted:
        // without zone 0, zone 1 would come first and start to act as the global zone.
        if (b != bagStart(lv.header, lv.bagField, h)) return false;
        for (size_t later = b + 1; later < bagStart(lv.header, lv.bagField, h + 1); ++later)
            if (!zoneNames(lv.bag, lv.gen, oper, later)) return true;
        return false;
    };

    // Which presets and zones, which instruments they name and at which keys.
    std::vector<size_t> keptPresets;
    std::vector<Keys> presetKeys(presets_.size());
    std::vector<int32_t> newInstrument(tables_[Inst].count - 1, -1);
    std::vector<Keys> instrumentKeys(tables_[Inst].count - 1);
    for (size_t p = 0; p < presets_.size(); ++p) {
        if (!keep(presets_[p].bank, presets_[p].program)) continue;
        keptPresets.push_back(p);
        // An empty keys function means that no keys are ruled out.
        presetKeys[p] = keys ? keys(presets_[p].bank, presets_[p].program) : Keys().set();
        for (size_t bag = bagStart(Phdr, 24, p); bag < bagStart(Phdr, 24, p + 1); ++bag) {
            if (!zoneSounds(presetLevel, kGenInstrument, p, bag, presetKeys[p])) continue;
            for (size_t g = bagStart(Pbag, 0, bag); g < bagStart(Pbag, 0, bag + 1); ++g) {
                if (le16At(record(Pgen, g)) != kGenInstrument) continue;
                const size_t instrument = le16At(record(Pgen, g) + 2);
                // Marked even when the zone is kept just for its place and adds no keys below,
                // since its generator is copied too and needs a number to point to.
                newInstrument[instrument] = 0;
                // Joined over all the zones that name the instrument, in whichever preset, because
                // it is copied once for all of them and must keep the zones that any of them
                // needs.
                instrumentKeys[instrument] |= presetKeys[p] & zoneKeys(Pbag, Pgen, bag);
            }
        }
    }
    int32_t instruments = 0;
    for (int32_t& n : newInstrument)
        if (n == 0) n = ++instruments;  // 1-based for now: 0 means unused
    // Used instruments end up numbered from 0 in file order and unused ones negative. With
    // instruments 1 and 3 of four marked, -1, 0, -1, 0 becomes -1, 1, -1, 2 and then -2, 0, -2, 1.
    for (int32_t& n : newInstrument) --n;

    // Headers, their bags and the bags' generators and modulators, copied zone for zone; only the indices
    // into the next table change.
    auto copyLevel = [&](const Level& lv, const std::vector<size_t>& headers, Bytes out[4], auto keepZone,
                         auto rewriteGen) {
        Bytes& hdr = out[0];
        Bytes& bags = out[1];
        Bytes& mods = out[2];
        Bytes& gens = out[3];
        for (size_t h : headers) {
            size_t r = appendRecord(hdr, lv.header, h);
            // The index of the next bag to be written: with two 4-byte bags there already, 8 / 4 =
            // 2. A header that keeps no zone shares its index with the one after it, which is a
            // valid empty range. Nothing is copied twice, so the new indices stay within the old
            // ones and fit 16 bits.
            setLe16At(&hdr[r + lv.bagField], bags.size() / 4);
            for (size_t bag = bagStart(lv.header, lv.bagField, h); bag < bagStart(lv.header, lv.bagField, h + 1);
                 ++bag) {
                // Must decide as the marking pass did, with the same keys; a preset zone kept here
                // but not there could name an instrument without a number.
                if (!keepZone(h, bag)) continue;
                size_t b = appendRecord(bags, lv.bag, bag);
                setLe16At(&bags[b], gens.size() / 4);
                setLe16At(&bags[b + 2], mods.size() / 10);
                for (size_t g = bagStart(lv.bag, 0, bag); g < bagStart(lv.bag, 0, bag + 1); ++g)
                    rewriteGen(&gens[appendRecord(gens, lv.gen, g)]);
                for (size_t m = bagStart(lv.bag, 2, bag); m < bagStart(lv.bag, 2, bag + 1); ++m)
                    appendRecord(mods, lv.mod, m);
            }
        }
        // Terminal records as the original has them, pointing past the new tables' ends.
        size_t r = appendRecord(hdr, lv.header, tables_[lv.header].count - 1);
        setLe16At(&hdr[r + lv.bagField], bags.size() / 4);
        size_t b = appendRecord(bags, lv.bag, tables_[lv.bag].count - 1);
        // Taken before the terminal generator and modulator are appended, so these indices name
        // exactly those records, as parse demands of a soundfont.
        setLe16At(&bags[b], gens.size() / 4);
        setLe16At(&bags[b + 2], mods.size() / 10);
        appendRecord(gens, lv.gen, tables_[lv.gen].count - 1);
        appendRecord(mods, lv.mod, tables_[lv.mod].count - 1);
    };

    Bytes presetTables[4];  // phdr, pbag, pmod, pgen
    copyLevel(
        presetLevel, keptPresets, presetTables,
        [&](size_t p, size_t bag) { return zoneSounds(presetLevel, kGenInstrument, p, bag, presetKeys[p]); },
        [&](uint8_t* gen) {
            // The other generators hold plain values rather than instrument indices and are copied
            // as they are.
            if (le16At(gen) == kGenInstrument)
                setLe16At(gen + 2, static_cast<size_t>(newInstrument[le16At(gen + 2)]));
        });
    std::vector<size_t> keptInstruments;
    // Goes in ascending order, the order in which the numbers were given out, so each instrument
    // lands at the index its preset zones now name.
    for (size_t i = 0; i < newInstrument.size(); ++i)
        if (newInstrument[i] >= 0) keptInstruments.push_back(i);
    Bytes instrumentTables[4];  // inst, ibag, imod, igen
    copyLevel(
        instrumentLevel, keptInstruments, instrumentTables,
        [&](size_t i, size_t bag) { return zoneSounds(instrumentLevel, kGenSampleId, i, bag, instrumentKeys[i]); },
        [](uint8_t*) {});

    // The sample headers are kept whole, those of unused samples too. The sample numbers in the
    // instrument zones and the positions in the sample data therefore stay right without
    // rewriting.
    Bytes shdr(record(Shdr, 0), record(Shdr, 0) + tables_[Shdr].count * kRecordSizes[Shdr]);
    const Bytes* tables[TableCount] = {&presetTables[0],     &presetTables[1],     &presetTables[2],
                                       &presetTables[3],     &instrumentTables[0], &instrumentTables[1],
                                       &instrumentTables[2], &instrumentTables[3], &shdr};

    // Leaves room for the list's header and type, filled in once the size is known.
    Bytes pdta(12);
    for (int t = 0; t < TableCount; ++t) {
        size_t at = pdta.size();
        pdta.resize(at + 8);
        std::memcpy(&pdta[at], kTableIds[t], 4);
        // No pad bytes are needed between the tables, since every record size is even.
        setLe32At(&pdta[at + 4], tables[t]->size());
        pdta.insert(pdta.end(), tables[t]->begin(), tables[t]->end());
    }
    std::memcpy(&pdta[0], "LIST", 4);
    // The size leaves out the id and the size field itself. With nothing but terminal records the
    // tables hold 142 bytes, their headers 72 and the list's own start 12: 226 in all, so 218 is
    // written.
    setLe32At(&pdta[4], pdta.size() - 8);
    std::memcpy(&pdta[8], "pdta", 4);

    // Every part is at most as long as the original's, so the sizes fit the RIFF's 32 bits.
    const uint64_t sdtaPad = sdtaLength_ & 1;
    Bytes head(12);
    std::memcpy(&head[0], "RIFF", 4);
    // Everything after the first 8 bytes: the 4 of the form type and the three lists, where info_
    // already includes its header and pad.
    setLe32At(&head[4], 4 + info_.size() + sdtaLength_ + sdtaPad + pdta.size());
    std::memcpy(&head[8], "sfbk", 4);
    head.insert(head.end(), info_.begin(), info_.end());

    auto file = std::make_unique<VirtualFile>();
    file->source_ = source_;
    file->append(std::move(head));
    // Refers to the sample data instead of copying it, so its bytes are fetched from the source
    // when someone reads that stretch.
    file->appendSource(sdtaAt_, sdtaLength_);
    if (sdtaPad) file->append(Bytes(1, 0));
    file->append(std::move(pdta));
    return file;
}

}  // namespace platform
