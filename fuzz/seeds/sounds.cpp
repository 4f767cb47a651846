// Sound seeds: MIDI files bare and in a RIFF RMID wrapper, wave files (PCM 8/16/24-bit mono and stereo,
// float, A-law, mu-law and both ADPCM kinds) and small soundfonts, each checked against the code that
// reads it.

#include <cmath>
#include <cstring>

#include "backends/adapters.h"
#include "platform/audio/midi_data.h"
#include "platform/audio/soundfont_subset.h"
#include "platform/audio/wave_data.h"
#include "seeds.h"

namespace seeds {

namespace {

// Writes v as a MIDI variable-length quantity, seven bits a byte with the highest group first and
// the top bit set on every byte but the last. The groups come out of v lowest first, so they are
// stacked in buf and popped in reverse: 960 is stacked as 40 87 and written as 87 40 (hex). Five
// bytes are enough for any 32-bit value, and zero still gives one byte.
void varLen(Bytes& b, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n > 0) b.push_back(buf[--n]);
}

// The bytes go in as given after the delta time, so the caller supplies the status byte, or leaves
// it out for running status, and a sysex event must bring its own length.
void event(Bytes& track, uint32_t delta, std::initializer_list<uint8_t> bytes) {
    varLen(track, delta);
    track.insert(track.end(), bytes);
}

// The body length is itself a variable-length quantity. An empty body is valid and gives length 0,
// as the end-of-track event (0x2F) needs.
void meta(Bytes& track, uint32_t delta, uint8_t type, std::string_view body) {
    varLen(track, delta);
    track.push_back(0xFF);
    track.push_back(type);
    varLen(track, uint32_t(body.size()));
    text(track, body);
}

Bytes conductorTrack() {
    Bytes t;
    meta(t, 0, 0x03, "seed");
    // The three bytes are a big-endian count of microseconds per quarter note: 0x07A120 is 500000,
    // half a second.
    meta(t, 0, 0x51, std::string_view("\x07\xA1\x20", 3));  // 120 beats a minute
    meta(t, 0, 0x58, std::string_view("\x04\x02\x18\x08", 4));
    // The GM reset the demo's pieces begin with, as a sysex event.
    event(t, 0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    // The delta keeps the track open for 960 ticks, two quarter notes at the default division of
    // 480, before it ends.
    meta(t, 960, 0x2F, "");
    return t;
}

// Builds a whole wave file from the inside out, because each chunk size is known only once its
// body is complete. fmtExtra follows the 16 common format bytes and must begin with its own 16-bit
// size field; plain PCM passes none. The chunks in before land between "fmt " and "data", which is
// where the fact chunks go.
Bytes wave(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign, const Bytes& data,
           const Bytes& fmtExtra = {}, const std::vector<std::pair<std::string, Bytes>>& before = {}) {
    Bytes fmt;
    le16(fmt, format);
    le16(fmt, channels);
    le32(fmt, rate);
    le32(fmt, rate * blockAlign);
    le16(fmt, blockAlign);
    le16(fmt, bits);
    append(fmt, fmtExtra);
    Bytes body;
    text(body, "WAVE");
    riffChunk(body, "fmt ", fmt);
    for (const auto& [id, chunk] : before) riffChunk(body, id, chunk);
    riffChunk(body, "data", data);
    Bytes out;
    riffChunk(out, "RIFF", body);
    return out;
}

// A short falling tone, frames x channels samples, as signed values in -1 ... 1.
double sampleAt(uint32_t frame, uint16_t channel) {
    // Each channel has its own pitch, so swapped or merged channels would show. The fade reaches
    // zero at frame 200 and would turn negative after it; at frame 159, the last one used here, it
    // is still 0.205.
    return std::sin(double(frame) * (0.3 + 0.1 * channel)) * (1.0 - double(frame) / 200.0);
}

// Returns interleaved little-endian samples, one from each channel per frame. Handles 8, 16 and 24
// bits.
Bytes pcm(uint16_t channels, uint16_t bits, uint32_t frames) {
    Bytes data;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            const double v = sampleAt(f, c);
            if (bits == 8) {
                // Eight-bit wave samples are unsigned with silence at 128, so a swing of 100 stays
                // within 28 to 228. The wider sizes are signed.
                data.push_back(uint8_t(128 + std::lround(v * 100)));
            } else {
                // The peak of 30000 fits 16 bits, and 256 times that, 7680000, fits 24 bits. A
                // 24-bit sample therefore has a zero low byte. A value of -30000 at 16 bits is
                // written as D0 8A.
                const int32_t s = int32_t(std::lround(v * 30000)) * (bits == 24 ? 256 : 1);
                for (int i = 0; i < bits / 8; ++i) data.push_back(uint8_t(s >> (8 * i)));
            }
        }
    return data;
}

// The count is in frames, not in samples over all channels, so the stereo files pass the same kind
// of number as the mono ones.
Bytes factChunk(uint32_t frames) {
    Bytes b;
    le32(b, frames);
    return b;
}

// A clip that decodes to no samples counts as a failure too. Since fail does not return, calling
// this before Folder::add keeps a refused seed out of the folder.
void checkWave(const std::string& name, const Bytes& b) {
    auto clip = platform::decodeWave(b.data(), b.size());
    if (!clip || clip->samples.empty()) fail("wave seed " + name + " does not decode");
}

// Tests only that the bytes are recognised as MIDI, bare or wrapped; the unwrapped result is not
// looked at.
void checkMidi(const std::string& name, const Bytes& b) {
    if (!platform::unwrapMidi(b.data(), b.size())) fail("MIDI seed " + name + " is not taken as MIDI");
}

void waveSeeds(Folder& out) {
    const uint32_t frames = 160;
    struct Pcm {
        const char* name;
        uint16_t channels, bits;
        uint32_t rate;
    };
    for (const Pcm& p :
         {Pcm{"pcm8-mono.wav", 1, 8, 11025}, Pcm{"pcm8-stereo.wav", 2, 8, 22050}, Pcm{"pcm16-mono.wav", 1, 16, 44100},
          Pcm{"pcm16-stereo.wav", 2, 16, 8000}, Pcm{"pcm24-stereo.wav", 2, 24, 48000}}) {
        const Bytes b =
            wave(1, p.channels, p.rate, p.bits, uint16_t(p.channels * p.bits / 8), pcm(p.channels, p.bits, frames));
        checkWave(p.name, b);
        out.add(p.name, b);
    }
    // Chunks before the data, one of odd length (padded), as editors leave them.
    Bytes info;
    text(info, "INFOINAM");
    // The length 5 covers "seed" and its ending zero. The second zero pushed below is the pad
    // byte, which counts towards the LIST size but not towards this one.
    le32(info, 5);
    text(info, "seed");
    info.push_back(0);
    info.push_back(0);
    const Bytes listed = wave(1, 1, 22050, 16, 2, pcm(1, 16, 101), {}, {{"LIST", info}, {"junk", Bytes(3, 0x55)}});
    // WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
    Bytes extensible;
    // The size of what follows in the format chunk: 2 bytes of valid bits, 4 of channel mask and
    // 16 of sub-format GUID make 22.
    le16(extensible, 22);
    le16(extensible, 16);
    le32(extensible, 3);  // front left and right
    // The first two bytes of the GUID hold the plain format tag, 1 for PCM; the rest is the fixed
    // tail shared by wave sub-formats.
    const uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    extensible.insert(extensible.end(), pcmGuid, pcmGuid + 16);
    const Bytes ext = wave(0xFFFE, 2, 32000, 16, 4, pcm(2, 16, frames), extensible);
    Bytes floats;
    for (uint32_t f = 0; f < frames; ++f) {
        float v = float(sampleAt(f, 0));
        uint32_t bits;
        // Copies the bit pattern rather than the value, and le32 then writes it low byte first
        // whatever the byte order of the machine.
        std::memcpy(&bits, &v, 4);
        le32(floats, bits);
    }
    // The two zeros are an empty extension: formats other than plain PCM carry the size field even
    // when nothing follows it.
    const Bytes ieee = wave(3, 1, 16000, 32, 4, floats, {0, 0}, {{"fact", factChunk(frames)}});
    Bytes law(frames, 0);
    // The product is cut to its low eight bits. As 7 is odd, the 160 codes all differ, so the
    // decoder meets many different table entries.
    for (uint32_t f = 0; f < frames; ++f) law[f] = uint8_t(0xD5 ^ (f * 7));
    const Bytes alaw = wave(6, 1, 8000, 8, 1, law, {0, 0}, {{"fact", factChunk(frames)}});
    const Bytes mulaw = wave(7, 2, 8000, 8, 2, Bytes(frames * 2, 0xFF ^ 0x3C), {0, 0}, {{"fact", factChunk(frames)}});

    // IMA ADPCM, mono: 36-byte blocks of a 4-byte header and 64 nibbles, 65 frames a block.
    Bytes imaExtra;
    // Two bytes of extension follow, holding the frames per block: 32 data bytes give 64 nibbles,
    // and the sample in the block header makes 65.
    le16(imaExtra, 2);
    le16(imaExtra, 65);
    Bytes ima;
    for (int block = 0; block < 3; ++block) {
        le16(ima, uint32_t(block * 1000));
        // Gives 0, 20 and 40, all within the 89-entry IMA step table, whose last index is 88.
        ima.push_back(uint8_t(block * 20));  // step index
        ima.push_back(0);
        for (int i = 0; i < 32; ++i) ima.push_back(uint8_t(i * 13 + block));
    }
    const Bytes imaWave = wave(0x11, 1, 11025, 4, 36, ima, imaExtra, {{"fact", factChunk(3 * 65)}});

    // Microsoft ADPCM, stereo: the seven standard coefficient pairs; a 64-byte block holds a 14-byte
    // header and 50 bytes of nibbles, 52 frames.
    Bytes msExtra;
    // The extension size: 2 bytes of frames per block, 2 of pair count and 7 pairs of 4 bytes make
    // 32.
    le16(msExtra, 32);
    // 50 bytes hold 100 nibbles, 50 for each of two channels, and the two samples per channel in
    // the header bring the block to 52 frames.
    le16(msExtra, 52);
    le16(msExtra, 7);
    const int16_t coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (const auto& c : coefficients) {
        le16(msExtra, uint16_t(c[0]));
        le16(msExtra, uint16_t(c[1]));
    }
    Bytes ms;
    for (int block = 0; block < 2; ++block) {
        // A predictor is an index into the coefficient pairs above, so it must stay below 7; the
        // blocks use 0 and 1, then 1 and 2.
        ms.push_back(uint8_t(block));  // predictors, left and right
        ms.push_back(uint8_t(block + 1));
        for (int i = 0; i < 2; ++i) le16(ms, 16);                 // deltas
        for (int i = 0; i < 4; ++i) le16(ms, uint32_t(i * 500));  // sample 1 and 2 of each channel
        for (int i = 0; i < 50; ++i) ms.push_back(uint8_t(i * 29 + block));
    }
    const Bytes msWave = wave(0x02, 2, 22050, 4, 64, ms, msExtra, {{"fact", factChunk(2 * 52)}});

    for (const auto& [name, b] :
         {std::pair{"listed.wav", listed}, std::pair{"extensible.wav", ext}, std::pair{"float.wav", ieee},
          std::pair{"alaw.wav", alaw}, std::pair{"mulaw-stereo.wav", mulaw}, std::pair{"ima-adpcm.wav", imaWave},
          std::pair{"ms-adpcm-stereo.wav", msWave}}) {
        checkWave(name, b);
        out.add(name, b);
    }
}

// The MIDI files: SMF format 0 and 1, an unknown chunk between tracks, SMPTE timing, and the same in
// RIFF RMID wrappers (odd length padded, an INFO list before the data, a RIFF size that claims too much).
std::vector<std::pair<std::string, Bytes>> midiFiles() {
    std::vector<std::pair<std::string, Bytes>> files;
    const Bytes zero = smf(0, {tuneTrack(0, 0, 0, false)});
    files.push_back({"format0.mid", zero});
    const Bytes one =
        smf(1, {conductorTrack(), tuneTrack(0, 0, 48, true), tuneTrack(9, 0, 0, false), tuneTrack(3, 8, 25, true)});
    files.push_back({"format1.mid", one});
    Bytes chunked = smf(1, {conductorTrack()});
    // Byte 11 is the low byte of the big-endian track count, after the 8-byte chunk head and the
    // 2-byte format. smf wrote 1 there for the conductor track alone; the second track is appended
    // by hand below.
    chunked[11] = 2;  // two tracks, with a chunk of another kind between them
    text(chunked, "XFIH");
    // Chunks in a MIDI file are not padded, so "MTrk" follows the three bytes directly, at an odd
    // offset.
    be32(chunked, 3);
    chunked.insert(chunked.end(), {1, 2, 3});
    const Bytes second = tuneTrack(1, 1, 5, true);
    text(chunked, "MTrk");
    be32(chunked, uint32_t(second.size()));
    append(chunked, second);
    files.push_back({"unknown-chunk.mid", chunked});
    // A division with its top bit set means SMPTE time: 0xE7 is -25, for 25 frames a second, and
    // 0x28 is 40 ticks a frame, so a tick is one millisecond.
    files.push_back({"smpte.mid", smf(0, {tuneTrack(2, 0, 73, false)}, 0xE728)});

    Bytes odd = zero;
    if (odd.size() % 2 == 0) odd.push_back(0);  // trailing byte after the track: the wrapper pads
    files.push_back({"odd.rmi", rmid(odd)});
    files.push_back({"format1.rmi", rmid(one)});
    Bytes info;
    text(info, "INFOINAM");
    le32(info, 3);
    text(info, "rmi");
    info.push_back(0);
    Bytes body;
    text(body, "RMID");
    riffChunk(body, "LIST", info);
    riffChunk(body, "data", zero);
    Bytes listed;
    riffChunk(listed, "RIFF", body);
    files.push_back({"listed.rmi", listed});
    Bytes overlong = rmid(zero);
    // Bytes 4 and 5 are the low half of the little-endian RIFF size, which becomes 65535, far more
    // than this small file holds. The inner "data" size stays correct.
    overlong[4] = 0xFF;  // a RIFF size past the end, as some writers leave it
    overlong[5] = 0xFF;
    files.push_back({"overlong-size.rmi", overlong});
    return files;
}

// ---- Soundfonts ----

struct Gen {
    // How amount is read depends on oper. Pan is signed, so 0xFFCE is -50. A key range has the
    // lowest key in the low byte and the highest in the high byte, so 0x3C00 covers keys 0 to 60.
    uint16_t oper, amount;
};
// Only the number of modulators is given; their bytes are made up when the tables are written.
struct Zone {
    std::vector<Gen> gens;
    int modulators = 0;
};
// Serves presets and instruments alike; program and bank are written for presets only.
struct Header {
    std::string name;
    uint16_t program = 0, bank = 0;
    std::vector<Zone> zones;
};

// Generator numbers of the SoundFont 2 format.
constexpr uint16_t kPan = 17, kKeyRange = 43, kInstrument = 41, kSampleId = 53, kAttenuation = 48;

// Fills exactly 20 bytes, with zeros after a short name; a longer one would be cut.
void name20(Bytes& b, const std::string& name) {
    for (size_t i = 0; i < 20; ++i) b.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}

// The nine pdta tables, terminal records included.
std::vector<Bytes> fontTables() {
    // A first zone without an instrument generator, as in "Piano", is a global zone whose settings
    // apply to the preset's other zones. In the other zones the instrument generator must stay
    // last, and a key range first.
    const std::vector<Header> presets = {
        {"Piano", 0, 0, {{{{kPan, 0xFFCE}}, 1}, {{{kKeyRange, 0x3C00}, {kInstrument, 0}}, 0}, {{{kInstrument, 1}}, 0}}},
        {"Guitar", 25, 0, {{{{kInstrument, 1}}, 1}}},
        {"Guitar 2", 25, 1, {{{{kAttenuation, 20}, {kInstrument, 0}}, 0}}},
        {"Standard", 0, 128, {{{{kInstrument, 2}}, 0}}},
        {"Room", 8, 128, {{{{kInstrument, 2}}, 2}}},
    };
    // Order matters: the kInstrument amounts above index this list, and the kSampleId amounts here
    // index the sample headers written below.
    const std::vector<Header> instruments = {
        {"Keys", 0, 0, {{{{kPan, 3}}, 1}, {{{kSampleId, 0}}, 0}, {{{kPan, 0xFF00}, {kSampleId, 1}}, 0}}},
        {"Pluck", 0, 0, {{{{kKeyRange, 0x7F30}, {kSampleId, 2}}, 1}}},
        {"Kit", 0, 0, {{{{kKeyRange, 0x2423}, {kSampleId, 2}}, 0}, {{{kSampleId, 0}}, 1}}},
    };
    std::vector<Bytes> t(9);
    // Runs on across both levels, so the seven modulator records hold the byte values 1 to 70 with
    // no repeat, and each can be told from the others after a copy.
    int serial = 0;
    // Writes one level, presets or instruments, as four linked tables. A header stores the index
    // of its first bag, and a bag the indices of its first generator and modulator; each range
    // ends where the next record's begins. "Piano" has three zones with four generators and one
    // modulator, so "Guitar" starts at bag 3, whose record reads 4, 1.
    auto level = [&](const std::vector<Header>& headers, bool preset, Bytes& hdr, Bytes& bag, Bytes& mod, Bytes& gen) {
        uint16_t bags = 0, gens = 0, mods = 0;
        auto header = [&](const Header& h) {
            name20(hdr, h.name);
            if (preset) {
                le16(hdr, h.program);
                le16(hdr, h.bank);
            }
            le16(hdr, bags);
            if (preset) hdr.insert(hdr.end(), 12, 0);
        };
        for (const Header& h : headers) {
            header(h);
            for (const Zone& z : h.zones) {
                le16(bag, gens);
                le16(bag, mods);
                ++bags;
                for (Gen g : z.gens) {
                    le16(gen, g.oper);
                    le16(gen, g.amount);
                    ++gens;
                }
                for (int m = 0; m < z.modulators; ++m, ++mods, ++serial)
                    for (int k = 0; k < 10; ++k) mod.push_back(uint8_t(serial * 10 + k + 1));
            }
        }
        // The terminal records close the last ranges. For the presets the counters are then 7
        // bags, 9 generators and 4 modulators, so "EOP" points at bag 7 and that bag reads 9, 4.
        header(Header{preset ? "EOP" : "EOI", 0, 0, {}});
        le16(bag, gens);
        le16(bag, mods);
        gen.insert(gen.end(), 4, 0);
        mod.insert(mod.end(), 10, 0);
    };
    level(presets, true, t[0], t[1], t[2], t[3]);
    level(instruments, false, t[4], t[5], t[6], t[7]);
    const char* names[] = {"Keys L", "Keys R", "Pluck"};
    // The first two samples are a stereo pair, so each links to the other's index: type 4 is left,
    // 2 is right and 1 is mono.
    const uint16_t links[] = {1, 0, 0}, types[] = {4, 2, 1};
    for (uint32_t s = 0; s < 3; ++s) {
        name20(t[8], names[s]);
        // Start, end, loop start, loop end and sample rate. Positions count samples from the start
        // of the "smpl" chunk, and the last sample ends at 44.
        for (uint32_t v : {s * 16, s * 16 + 12, s * 16 + 2, s * 16 + 10, 22050u}) le32(t[8], v);
        t[8].push_back(60);
        t[8].push_back(0);
        le16(t[8], links[s]);
        le16(t[8], types[s]);
    }
    name20(t[8], "EOS");
    t[8].insert(t[8].end(), 26, 0);
    return t;
}

// The tables must come in the order of ids, the order in which fontTables returns them.
Bytes fontFile(const std::vector<Bytes>& tables, bool withSm24) {
    static const char* const ids[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
    Bytes info, sdta, pdta;
    text(info, "INFO");
    riffChunk(info, "ifil", {2, 0, 4, 0});
    // Spelled out byte by byte so that the ending zero is part of the chunk, which a plain string
    // literal passed as text would lose.
    riffChunk(info, "isng", Bytes{'E', 'M', 'U', '8', '0', '0', '0', 0});
    riffChunk(info, "INAM", Bytes{'s', 'e', 'e', 'd', 0});
    text(sdta, "sdta");
    Bytes samples;
    for (int i = 0; i < 48 + 46; ++i) le16(samples, uint32_t(int16_t(std::lround(std::sin(i * 0.4) * 8000))));
    riffChunk(sdta, "smpl", samples);
    // "sm24" holds the low eight bits of 24-bit samples, one byte for each 16-bit sample, hence
    // half the size.
    if (withSm24) riffChunk(sdta, "sm24", Bytes(samples.size() / 2, 0x40));
    text(pdta, "pdta");
    for (int i = 0; i < 9; ++i) riffChunk(pdta, ids[i], tables[size_t(i)]);
    Bytes body;
    text(body, "sfbk");
    riffChunk(body, "LIST", info);
    riffChunk(body, "LIST", sdta);
    riffChunk(body, "LIST", pdta);
    Bytes out;
    riffChunk(out, "RIFF", body);
    return out;
}

// The input fuzz_soundfont frames: nine record counts, then the records of the nine tables in order.
Bytes framed(const std::vector<Bytes>& tables) {
    // Record sizes in bytes, in the same table order. The preset headers, five and a terminal,
    // take 228 bytes, and 228 / 38 gives a count of 6.
    static const size_t sizes[] = {38, 4, 10, 4, 22, 4, 10, 4, 46};
    Bytes out;
    for (int i = 0; i < 9; ++i) {
        const size_t records = tables[size_t(i)].size() / sizes[i];
        // Each count is stored in a single byte, so a larger table could not be framed.
        if (records > 255) fail("a framed soundfont table has more than 255 records");
        out.push_back(uint8_t(records));
    }
    for (const Bytes& t : tables) append(out, t);
    return out;
}

// A font that opens but lists no presets is refused as well.
void checkFont(const std::string& name, const Bytes& b) {
    std::string why;
    auto sf = platform::SoundfontSubset::openBytes(b, &why);
    if (!sf || sf->presets().empty()) fail("soundfont seed " + name + " does not open: " + why);
}

}  // namespace

// MIDI files are big-endian, unlike the RIFF wrapper around them. The track count comes from the
// list, so the caller must pick a format that suits it.
Bytes smf(uint16_t format, const std::vector<Bytes>& tracks, uint16_t division) {
    Bytes b;
    text(b, "MThd");
    be32(b, 6);
    be16(b, format);
    be16(b, uint32_t(tracks.size()));
    be16(b, division);
    for (const Bytes& t : tracks) {
        text(b, "MTrk");
        be32(b, uint32_t(t.size()));
        append(b, t);
    }
    return b;
}

Bytes rmid(const Bytes& smfBytes) {
    Bytes body;
    text(body, "RMID");
    riffChunk(body, "data", smfBytes);
    Bytes out;
    riffChunk(out, "RIFF", body);
    return out;
}

// The channel is merged into the status bytes and must be 0 to 15; bank and program are data bytes
// and must stay below 128.
Bytes tuneTrack(int channel, int bank, int program, bool runningStatus) {
    const uint8_t c = uint8_t(channel);
    Bytes t;
    meta(t, 0, 0x03, "part");
    // Controllers 0 and 32 are the high and low half of the bank number. They come before the
    // program change because a bank select takes effect only with the next one.
    event(t, 0, {uint8_t(0xB0 | c), 0, uint8_t(bank)});
    event(t, 0, {uint8_t(0xB0 | c), 32, 0});
    event(t, 0, {uint8_t(0xC0 | c), uint8_t(program)});
    event(t, 0, {uint8_t(0xB0 | c), 7, 100});
    const uint8_t keys[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) {
        if (runningStatus && i > 0)
            event(t, 0, {keys[i], 90});
        else
            event(t, 0, {uint8_t(0x90 | c), keys[i], 90});
        event(t, 120, {uint8_t(0x80 | c), keys[i], 64});
    }
    // The bend value is sent low seven bits first: 0x40 in the high half is 64 * 128 = 8192, the
    // middle of the range.
    event(t, 10, {uint8_t(0xE0 | c), 0, 0x40});  // pitch bend back to centre
    event(t, 0, {uint8_t(0xD0 | c), 30});        // channel pressure
    // This must directly follow the channel pressure event: the lone byte takes over that status
    // and reads as a pressure of 20.
    if (runningStatus) event(t, 0, {20});        // running status after a one-byte message
    meta(t, 0, 0x2F, "");
    return t;
}

void writeMediaFileSeeds(Folder& out) {
    for (const auto& [name, b] : midiFiles()) {
        checkMidi(name, b);
        out.add(name, b);
    }
    waveSeeds(out);
}

void writeSoundfontSeeds(Folder& out) {
    const std::vector<Bytes> tables = fontTables();
    for (const auto& [name, b] :
         {std::pair{"font.sf2", fontFile(tables, false)}, std::pair{"font-sm24.sf2", fontFile(tables, true)}}) {
        checkFont(name, b);
        out.add(name, b);
    }
    // Added without checkFont, since this is the bare framing of the tables and not a RIFF file
    // that a soundfont reader could open.
    out.add("font.framed", framed(tables));
    // MIDI files whose bank selects and program changes the scan reads: bank 1 program 25, the drums.
    for (const auto& [name, b] : midiFiles()) {
        checkMidi(name, b);
        out.add(name, b);
    }
}

}  // namespace seeds
