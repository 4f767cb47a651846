// The RIFF chunk walker that the wave check, the RMID unwrapping and the soundfont reader share: what it
// yields and why it stops, over bytes in memory and through a reader alike; and the tolerance each of the
// three keeps.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/midi_data.h"
#include "platform/audio/soundfont_subset.h"
#include "platform/audio/wave_data.h"
#include "platform/files/riff.h"
#include "sound_test_files.h"

using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

// A chunk header with the length it claims, then as many data bytes as given (no pad unless added).
void chunk(Bytes& b, const char* id, uint32_t claimed, size_t dataBytes) {
    // The claimed length goes into the header unchecked against dataBytes, so a test can build a
    // chunk that lies about its size.
    b.insert(b.end(), id, id + 4);
    // RIFF lengths are little-endian, so the low byte goes first: 1000 is written as E8 03 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(claimed >> (8 * i)));
    for (size_t i = 0; i < dataBytes; ++i) b.push_back(uint8_t('a' + i % 26));
}
// A whole chunk: its data and, after odd data, the pad byte.
void whole(Bytes& b, const char* id, uint32_t length) {
    // The length written stays odd, since RIFF does not count the pad byte in it; a walker has to
    // add the pad itself to find the next header.
    chunk(b, id, length, length);
    if (length & 1) b.push_back(0);
}
// The size field stays zero here. The direct walks start at byte 12, behind it; riffFile() fills
// it in for the readers that look at whole files.
Bytes riffHead(const char* form) {
    Bytes b{'R', 'I', 'F', 'F', 0, 0, 0, 0};
    b.insert(b.end(), form, form + 4);
    return b;
}

// "id@at+length" for each chunk, "!" after one that does not fit, then the stop.
std::string describe(RiffChunks walk, const uint8_t* base) {
    // The walk is taken by value, so describing it uses up a copy and leaves the caller's walk
    // where it stood. The nested list test relies on this.
    std::string out;
    for (RiffChunk c; walk.next(c);) {
        out += std::string(c.id, 4) + "@" + std::to_string(c.at) + "+" + std::to_string(c.length);
        // A chunk that does not fit is still yielded, with the length it claims; the walk ends on
        // the call after it.
        if (!c.fits) out += "!";
        // These checks add text only when something is wrong, so a faulty offset or pointer breaks
        // the comparison with the expected string.
        if (c.dataAt != c.at + 8) out += " (data not after the header)";
        if (base && c.data != base + c.dataAt) out += " (data pointer wrong)";
        if (!base && c.data != nullptr) out += " (data pointer in a read walk)";
        out += " ";
    }
    // The stop is read once next() has returned false, when the reason for ending is known.
    switch (walk.stop()) {
    case RiffStop::End: return out + "end";
    case RiffStop::ShortHeader: return out + "short";
    case RiffStop::PastEnd: return out + "past";
    case RiffStop::ReadError: return out + "read-error";
    case RiffStop::None: return out + "none";
    }
    return out;
}

// The reader holds a reference to the bytes, so they must outlive it and any walk made from it.
RiffReader readerOf(const Bytes& b) {
    return [&b](uint64_t at, uint8_t* out, size_t n) {
        // Testing at first keeps b.size() - at from wrapping below zero. A range that does not lie
        // wholly within the bytes fails without copying a part.
        if (at > b.size() || n > b.size() - at) return false;
        std::copy(b.begin() + long(at), b.begin() + long(at + n), out);
        return true;
    };
}

// One input and the text describe() must give for it, the same for the memory walk and the reader
// walk.
struct WalkCase {
    const char* name;
    Bytes bytes;
    const char* expected;  // the walk over the bytes after a 12-byte RIFF header
};

std::vector<WalkCase> walkCases() {
    std::vector<WalkCase> cases;
    {
        Bytes b = riffHead("WAVE");
        // The fmt chunk starts at 12, so the next one is at 12 + 8 + 16 = 36.
        whole(b, "fmt ", 16);
        whole(b, "data", 4);
        cases.push_back({"well formed", b, "fmt @12+16 data@36+4 end"});
    }
    {
        Bytes b = riffHead("WAVE");
        // The data ends at 12 + 8 + 5 = 25, an odd offset, so the pad puts the next header at 26.
        whole(b, "LIST", 5);  // padded to six
        whole(b, "data", 2);
        cases.push_back({"odd length with its pad", b, "LIST@12+5 data@26+2 end"});
    }
    {
        Bytes b = riffHead("WAVE");
        whole(b, "fmt ", 16);
        // Ten bytes follow a header that claims 1000. The claimed length is what the walk reports,
        // not the ten it could reach.
        chunk(b, "data", 1000, 10);
        cases.push_back({"a length past the end", b, "fmt @12+16 data@36+1000! past"});
    }
    {
        Bytes b = riffHead("WAVE");
        // The end of this chunk does not fit in 32 bits: 20 + 4294967295 would wrap to 19 and look
        // as if it lay within the file.
        chunk(b, "data", 0xFFFFFFFF, 0);
        cases.push_back({"a length of four gigabytes", b, "data@12+4294967295! past"});
    }
    cases.push_back({"an empty form", riffHead("WAVE"), "end"});
    {
        Bytes b = riffHead("WAVE");
        whole(b, "fmt ", 16);
        // Three bytes are left at 36, fewer than the eight of a header, so the walk stops short
        // without yielding a chunk.
        b.insert(b.end(), {'d', 'a', 't'});
        cases.push_back({"a header cut short", b, "fmt @12+16 short"});
    }
    {
        Bytes b = riffHead("WAVE");
        whole(b, "fmt ", 16);
        // The data ends at 36 + 8 + 3 = 47, which is the size of the file. The pad would lie past
        // it, yet the walk must count this as a clean end.
        chunk(b, "data", 3, 3);  // the last pad byte left out
        cases.push_back({"a missing pad after the last chunk", b, "fmt @12+16 data@36+3 end"});
    }
    return cases;
}

}  // namespace

TEST(RiffChunks, WalksAFormsChunksInMemoryAndThroughAReader) {
    for (WalkCase& c : walkCases()) {
        // The two constructors order their numbers differently: bytes, size and start in memory,
        // but reader, start and end here below.
        const std::string inMemory = describe(RiffChunks(c.bytes.data(), c.bytes.size(), 12), c.bytes.data());
        const std::string read = describe(RiffChunks(readerOf(c.bytes), 12, c.bytes.size()), nullptr);
        EXPECT_EQ(inMemory, c.expected) << c.name;
        EXPECT_EQ(read, inMemory) << c.name;
    }
}

TEST(RiffChunks, WalksTheChunksInsideANestedList) {
    Bytes inner;
    whole(inner, "INAM", 5);
    whole(inner, "ICMT", 2);
    Bytes b = riffHead("sfbk");
    // Only the header is written, with no data bytes; the type and the inner chunks are appended
    // by hand. The length is 4 + 14 + 10 = 28, the 14 being INAM with its pad.
    chunk(b, "LIST", uint32_t(4 + inner.size()), 0);
    b.insert(b.end(), {'I', 'N', 'F', 'O'});
    b.insert(b.end(), inner.begin(), inner.end());
    whole(b, "junk", 1);

    for (bool viaReader : {false, true}) {
        // Each pass makes a fresh walk over the same bytes, so both sources must give the same
        // offsets.
        RiffChunks top = viaReader ? RiffChunks(readerOf(b), 12, b.size()) : RiffChunks(b.data(), b.size(), 12);
        RiffChunk list;
        ASSERT_TRUE(top.next(list));
        ASSERT_TRUE(list.is("LIST"));
        // Offsets inside the list still count from the start of the file. The list's header is at
        // 12 and its type at 20, so INAM is at 24 and ICMT at 24 + 8 + 5 + 1 = 38.
        EXPECT_EQ(describe(top.inside(list), viaReader ? nullptr : b.data()), "INAM@24+5 ICMT@38+2 end");
        // The walk goes on after the list as if it had not been entered.
        EXPECT_EQ(describe(top, viaReader ? nullptr : b.data()), "junk@48+1 end");
    }
}

TEST(RiffChunks, AListInsideIsCutAtTheWalksEnd) {
    Bytes b = riffHead("sfbk");
    // The file ends at 36, while the list claims to reach 20 + 400 = 420.
    chunk(b, "LIST", 400, 0);  // claims far more than there is
    b.insert(b.end(), {'s', 'd', 't', 'a'});
    whole(b, "smpl", 4);
    RiffChunks top(b.data(), b.size(), 12);
    RiffChunk list;
    ASSERT_TRUE(top.next(list));
    EXPECT_FALSE(list.fits);
    // The inner walk is bounded by the outer one's end, 36, which is where smpl ends too. It
    // therefore stops with a plain end, though the list itself did not fit.
    EXPECT_EQ(describe(top.inside(list), b.data()), "smpl@24+4 end");

    // A list too short for its type holds nothing.
    Bytes tiny = riffHead("sfbk");
    // Two bytes of data cannot hold the four of a list type. The inner walk must end at once and
    // not start its search beyond the list.
    whole(tiny, "LIST", 2);
    RiffChunks walk(tiny.data(), tiny.size(), 12);
    ASSERT_TRUE(walk.next(list));
    EXPECT_EQ(describe(walk.inside(list), tiny.data()), "end");
}

TEST(RiffChunks, FinishSaysWhyTheRestEnded) {
    Bytes good = riffHead("WAVE");
    whole(good, "fmt ", 3);
    whole(good, "data", 4);
    // finish() takes the remaining chunks itself and returns the reason, so no loop over next() is
    // needed.
    EXPECT_EQ(RiffChunks(good.data(), good.size(), 12).finish(), RiffStop::End);
    Bytes past = good;
    // This header follows the last good chunk at 36 and claims nine bytes where one is present.
    chunk(past, "junk", 9, 1);
    EXPECT_EQ(RiffChunks(past.data(), past.size(), 12).finish(), RiffStop::PastEnd);
    Bytes cut = good;
    cut.push_back('j');
    EXPECT_EQ(RiffChunks(cut.data(), cut.size(), 12).finish(), RiffStop::ShortHeader);

    // A reader that fails on the second header.
    int reads = 0;
    RiffReader failing = [&](uint64_t at, uint8_t* out, size_t n) {
        // The count assumes one read for each header: the first, at 12, succeeds and the second,
        // at 24, fails although its bytes exist. The stop must then name the reader and not a
        // short file.
        if (++reads > 1) return false;
        std::copy(good.begin() + long(at), good.begin() + long(at + n), out);
        return true;
    };
    RiffChunks walk(failing, 12, good.size());
    RiffChunk c;
    EXPECT_TRUE(walk.next(c));
    EXPECT_TRUE(c.is("fmt "));
    EXPECT_FALSE(walk.next(c));
    EXPECT_EQ(walk.stop(), RiffStop::ReadError);
    EXPECT_FALSE(walk.next(c));  // and stays stopped
}

// ---- Each reader keeps its own tolerance ----

namespace {

// The parts are laid end to end with nothing between them, so each part must bring its own pad
// byte.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes wholeChunk(const char* id, uint32_t length) {
    Bytes b;
    whole(b, id, length);
    return b;
}
// A RIFF file with the size its header should have, or the one given.
Bytes riffFile(const char* form, const Bytes& chunks, std::optional<uint32_t> size = std::nullopt) {
    Bytes b = riffHead(form);
    // The RIFF size counts what follows the size field: the four bytes of the form and the chunks,
    // eight less than the file. Passing a size lets a case claim too much or too little.
    const uint32_t v = size ? *size : uint32_t(4 + chunks.size());
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = uint8_t(v >> (8 * i));
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}
// A LIST chunk; its pad byte after an odd body only when asked.
Bytes listChunk(const char* type, const Bytes& body, bool pad = true) {
    Bytes b;
    // The list's length covers its type and body but not its pad. The type is four bytes, so the
    // length is odd exactly when the body is.
    chunk(b, "LIST", uint32_t(4 + body.size()), 0);
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) b.push_back(0);
    return b;
}

}  // namespace

TEST(RiffReaders, TheWaveCheckRefusesAChunkPastTheEndAndLeavesTheRiffSizeAlone) {
    const Bytes fmt = wholeChunk("fmt ", 16);
    Bytes cutData;
    chunk(cutData, "data", 100, 20);
    Bytes cutJunk;
    // Put before a good data chunk, this still claims 100 bytes where 36 remain: its own 20 and
    // the 16 of the data chunk. The good chunk after it must not rescue the file.
    chunk(cutJunk, "junk", 100, 20);
    Bytes oddData;
    chunk(oddData, "data", 3, 3);  // its pad left out at the very end
    const struct {
        const char* name;
        Bytes file;
        // The result expected of the check. It is false for more than a bad length: a missing data
        // chunk or another form is refused too.
        bool fits;
    } cases[] = {
        {"fmt and data", riffFile("WAVE", join({fmt, wholeChunk("data", 8)})), true},
        {"an odd chunk and its pad first", riffFile("WAVE", join({wholeChunk("LIST", 7), fmt, wholeChunk("data", 4)})),
         true},
        {"a RIFF size that claims too much", riffFile("WAVE", join({fmt, wholeChunk("data", 8)}), 0xFFFFFFF0), true},
        {"a RIFF size of zero", riffFile("WAVE", join({fmt, wholeChunk("data", 8)}), 0), true},
        {"odd data without its pad at the end", riffFile("WAVE", join({fmt, oddData})), true},
        {"data past the end", riffFile("WAVE", join({fmt, cutData})), false},
        {"a chunk before data past the end", riffFile("WAVE", join({fmt, cutJunk, wholeChunk("data", 8)})), false},
        {"no data chunk", riffFile("WAVE", fmt), false},
        {"a header cut short", riffFile("WAVE", join({fmt, Bytes{'d', 'a', 't', 'a', 8}})), false},
        {"not a wave", riffFile("AVI ", join({fmt, wholeChunk("data", 8)})), false},
        {"eleven bytes", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(waveChunksFitTheFile(c.file.data(), c.file.size()), c.fits) << c.name;
}

TEST(RiffReaders, TheRmidUnwrapToleratesARiffSizeThatClaimsTooMuch) {
    soundtest::Track t;
    t.event(0, {0xC0, 0x05});
    t.end(0);
    const Bytes smf = soundtest::smf(0, {t});
    // An even-sized MIDI file would have no pad, and the cases below would no longer show that the
    // pad is kept out of the result.
    ASSERT_EQ(smf.size() & 1, 1u);  // so the data chunk has a pad byte
    Bytes data;
    chunk(data, "data", uint32_t(smf.size()), 0);
    data.insert(data.end(), smf.begin(), smf.end());
    data.push_back(0);
    // Five bytes off the end take the pad and the last four bytes of the MIDI file, so the data
    // chunk claims four more than there are.
    Bytes dataCut(data.begin(), data.end() - 5);
    const struct {
        const char* name;
        Bytes file;
        // A RIFF size that is too large or below four does not prevent unwrapping, but a usable
        // one bounds the walk. With size 12 the form ends at byte 20, before the DISP data at 20
        // to 25, so that case fails though the file is whole.
        bool unwrapped;
    } cases[] = {
        {"as written", riffFile("RMID", data), true},
        {"a RIFF size past the end", riffFile("RMID", data, 0x7FFFFFFF), true},
        {"a RIFF size below four", riffFile("RMID", data, 2), true},
        {"an odd chunk and its pad first", riffFile("RMID", join({wholeChunk("DISP", 5), data})), true},
        {"a RIFF size that ends inside the data", riffFile("RMID", data, uint32_t(4 + data.size() - 4)), false},
        {"the data cut short", riffFile("RMID", dataCut), false},
        {"a chunk before the data past the end", riffFile("RMID", join({wholeChunk("DISP", 5), data}), 12), false},
        {"no data chunk", riffFile("RMID", wholeChunk("DISP", 5)), false},
    };
    for (const auto& c : cases) {
        auto out = unwrapMidi(c.file.data(), c.file.size());
        EXPECT_EQ(out.has_value(), c.unwrapped) << c.name;
        if (out) {
            // The result is compared byte for byte, so a pad byte left on the end would fail here.
            EXPECT_EQ(*out, smf) << c.name;
        }
    }
}

TEST(RiffReaders, TheSoundfontReaderToleratesAMissingPadAtAListsEndOnly) {
    // The nine preset-data tables, each only its terminal record.
    const char* ids[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
    // Record sizes in the order of ids, as the SoundFont 2 format lays them out. Each is even, so
    // no table needs a pad.
    const uint32_t sizes[] = {38, 4, 10, 4, 22, 4, 10, 4, 46};
    Bytes tables;
    for (int i = 0; i < 9; ++i) {
        chunk(tables, ids[i], sizes[i], 0);
        tables.insert(tables.end(), sizes[i], 0);  // every index 0: no presets, no instruments
    }
    const Bytes version = wholeChunk("ifil", 4);
    Bytes oddName;  // an odd INFO or sdta sub-chunk whose pad the list's size leaves out
    // Eleven bytes make the list's body odd. listChunk() then adds a pad after the list, outside
    // its size, so the reader finds the sub-chunk ending right at the list's end.
    chunk(oddName, "INAM", 3, 3);
    Bytes nameCut;
    // This claims 30 bytes and holds three. More of the file may follow its list, so the claim has
    // to be measured against the list's end and not the file's.
    chunk(nameCut, "INAM", 30, 3);
    Bytes samplesCut;
    // The tables come next in the file and are longer than the 48 bytes lacking here. A check
    // against the file's end alone would let the samples run into them.
    chunk(samplesCut, "smpl", 64, 16);
    // Puts the three lists in the order the reader requires, so that a case need only spoil one
    // body. Cases with a wrong or missing list build their file directly.
    auto sf2 = [&](const Bytes& info, const Bytes& sdta, const Bytes& pdta) {
        return riffFile("sfbk", join({listChunk("INFO", info), listChunk("sdta", sdta), listChunk("pdta", pdta)}));
    };
    // Sixteen bytes of filler letters; the cases test the layout of the chunks, not the sound.
    const Bytes samples = wholeChunk("smpl", 16);
    const struct {
        const char* name;
        Bytes file;
        const char* reason;  // empty: it opens
    } cases[] = {
        {"well formed", sf2(version, samples, tables), ""},
        {"an odd last INFO sub-chunk without its pad", sf2(join({version, oddName}), samples, tables), ""},
        {"an odd last sdta sub-chunk without its pad", sf2(version, join({samples, oddName}), tables), ""},
        {"a chunk after the tables", sf2(version, samples, join({tables, wholeChunk("xtra", 3)})), ""},
        {"an INFO sub-chunk past its list", sf2(join({version, nameCut}), samples, tables),
         "an INFO sub-chunk runs past the end of its list"},
        {"an sdta sub-chunk past its list", sf2(version, samplesCut, tables),
         "an sdta sub-chunk runs past the end of its list"},
        {"stray bytes after the tables", sf2(version, samples, join({tables, Bytes{1, 2, 3}})),
         "a pdta sub-chunk runs past the end of its list"},
        {"a table past its list", sf2(version, samples, join({tables, nameCut})),
         "a pdta sub-chunk runs past the end of its list"},
        {"a misnamed table past its list", sf2(version, samples, nameCut),
         "a pdta sub-chunk runs past the end of its list"},
        {"a list of the wrong type",
         riffFile("sfbk", join({listChunk("INFO", version), listChunk("sdta", samples), listChunk("hydr", tables)})),
         "the pdta list is missing or out of order"},
        {"a list that is no LIST",
         riffFile("sfbk", join({listChunk("INFO", version), wholeChunk("sdta", 20), listChunk("pdta", tables)})),
         "the sdta list is missing or out of order"},
        {"room for a header but not a type",
         riffFile("sfbk", join({listChunk("INFO", version), listChunk("sdta", samples), wholeChunk("pdta", 2)})),
         "the pdta list is missing"},
        {"no pdta list", riffFile("sfbk", join({listChunk("INFO", version), listChunk("sdta", samples)})),
         "the pdta list is missing"},
        {"a RIFF size past the file",
         riffFile("sfbk", join({listChunk("INFO", version), listChunk("sdta", samples), listChunk("pdta", tables)}),
                  4000),
         "the RIFF chunk runs past the end of the file"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case keeps one refusal's reason from showing up in the next.
        std::string why;
        auto sf = SoundfontSubset::openBytes(c.file, &why);
        EXPECT_EQ(sf.has_value(), *c.reason == 0) << c.name << ": " << why;
        // The exact reason is compared, so a file refused for another fault than the one its case
        // plants fails the test.
        EXPECT_EQ(why, c.reason) << c.name;
    }
}
