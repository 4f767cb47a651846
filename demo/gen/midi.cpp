/*
 * Turns beat-timed notes into Standard MIDI File bytes. Song converts beats to ticks and appends
 * ready-made event bytes to a list per track; smf() then sorts the lists and writes them as
 * chunks, and wrapRmid() puts the result in a RIFF container. On top of Song, melody(), comp(),
 * bassLine() and drums() take a start beat, add notes through Song::note() and return the beat
 * where they stop, so sections can be chained. A track has to exist before it is played on, and
 * swing has to be set before the notes it should affect. One jitter state serves all songs, so
 * velocities depend on the order of calls.
 */
#include "midi.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/files/byte_order.h"

namespace demo {

namespace {

using platform::putBe16;
using platform::putBe32;
using platform::putLe32;

// Ticks per quarter note. Common lengths come out whole: a sixteenth is 120 ticks and a triplet
// eighth 160.
constexpr int kPpq = 480;

// MIDI variable-length number: seven bits per byte, high bit set on all but the last. The groups
// are collected lowest first and then emitted in reverse, so 480 (3 * 128 + 96) becomes 0x83 0x60.
// Five bytes hold any 32-bit value, and zero still yields one byte.
void putVlq(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = uint8_t(v & 0x7F);
    while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n) out.push_back(buf[--n]);
}

// The length prefix counts bytes, not characters, so multi-byte text keeps the stream in step.
std::vector<uint8_t> metaText(uint8_t type, const std::string& text) {
    std::vector<uint8_t> e{0xFF, type};
    putVlq(e, uint32_t(text.size()));
    e.insert(e.end(), text.begin(), text.end());
    return e;
}

// Data bytes must stay below 128; a set high bit would be read as the start of a new status byte.
uint8_t clamp7(int v) { return uint8_t(std::clamp(v, 0, 127)); }

// A small deterministic jitter so repeated notes do not all strike alike.
int jitter(uint32_t& state, int range) {
    // A linear congruential step that relies on unsigned wrap-around. The result uses the upper
    // half because the low bits of such a generator repeat quickly. With range 4 the remainder is
    // 0 to 8, giving -4 to 4.
    state = state * 1664525u + 1013904223u;
    return int((state >> 16) % uint32_t(2 * range + 1)) - range;
}

// Never reseeded, so adding or removing one note shifts the velocities of all notes generated
// after it, in later songs too.
uint32_t gJitter = 12345;

// Semitones above C. Upper case only, which keeps the note 'B' apart from the flat sign 'b'.
int pitchClass(char letter) {
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: throw std::runtime_error(std::string("bad note letter ") + letter);
    }
}

}  // namespace

// The opening tempo is stored at beat 0 so that lengthSeconds() and the conductor track have a
// tempo from the very start.
Song::Song(std::string title, double bpm, int beatsPerBar) : title_(std::move(title)), beatsPerBar_(beatsPerBar) {
    tempi_.push_back({0.0, bpm});
}

// Returns the index that the other methods take as their track argument. The channel is OR-ed into
// the status bytes, so it must be 0 to 15. Set-up events share tick 0 and order 1, and the stable
// sort in smf() keeps them as pushed here.
int Song::addTrack(const std::string& name, int channel, int program, int volume, int pan, int reverb, int chorus,
                   int bank) {
    Track t{name, channel, {}};
    uint8_t ch = uint8_t(channel);
    t.events.push_back({0, 0, metaText(0x03, name)});
    // Bank select has to precede the program change, because a synthesizer applies the bank only
    // when the next program change arrives.
    t.events.push_back({0, 1, {uint8_t(0xB0 | ch), 0, clamp7(bank)}});
    t.events.push_back({0, 1, {uint8_t(0xC0 | ch), clamp7(program)}});
    t.events.push_back({0, 1, {uint8_t(0xB0 | ch), 7, clamp7(volume)}});
    t.events.push_back({0, 1, {uint8_t(0xB0 | ch), 10, clamp7(pan)}});
    t.events.push_back({0, 1, {uint8_t(0xB0 | ch), 91, clamp7(reverb)}});
    t.events.push_back({0, 1, {uint8_t(0xB0 | ch), 93, clamp7(chorus)}});
    tracks_.push_back(std::move(t));
    return int(tracks_.size()) - 1;
}

double Song::swung(double beat) const {
    if (swing_ == 0) return beat;
    double whole = std::floor(beat + 1e-9);
    double frac = beat - whole;
    if (std::abs(frac - 0.5) < 1e-6) return whole + 0.5 + swing_;
    return beat;
}

// Rounds to the nearest tick, so 1.5 beats give 720. Negative beats become 0, since the conversion
// to unsigned could not represent them.
uint32_t Song::tickOf(double beat) const { return uint32_t(std::max(0.0, std::round(beat * kPpq))); }

void Song::note(int track, double beat, double length, int key, int velocity) {
    // Unplayable notes are dropped silently, which lets callers compute keys and lengths without
    // checking them. This happens before the jitter advances, so a dropped note leaves later
    // velocities unchanged.
    if (key < 0 || key > 127 || length <= 0) return;
    Track& t = tracks_.at(size_t(track));
    uint8_t ch = uint8_t(t.channel);
    uint32_t on = tickOf(swung(beat));
    // Start and end are swung separately, so a note ending on an offbeat still meets the delayed
    // note that follows. The end is at least one tick after the start, however short the length.
    uint32_t off = std::max(on + 1, tickOf(swung(beat + length)));
    int v = velocity + jitter(gJitter, 4);
    // Velocity is kept at 1 or more because a note-on with velocity 0 means note-off in MIDI.
    t.events.push_back({on, 3, {uint8_t(0x90 | ch), uint8_t(key), clamp7(std::max(1, v))}});
    // Order 2 sorts ahead of the note-on's 3, so when a key is repeated without a gap the old note
    // ends before the new one starts; the other way round, the new note would be cut at once.
    t.events.push_back({off, 2, {uint8_t(0x80 | ch), uint8_t(key), 64}});
    endTick_ = std::max(endTick_, off);
}

// Placed at the straight beat, without swing, and not counted towards the song's end, which only
// notes extend.
void Song::controller(int track, double beat, int number, int value) {
    Track& t = tracks_.at(size_t(track));
    t.events.push_back({tickOf(beat), 1, {uint8_t(0xB0 | t.channel), clamp7(number), clamp7(value)}});
}

void Song::program(int track, double beat, int program) {
    Track& t = tracks_.at(size_t(track));
    t.events.push_back({tickOf(beat), 1, {uint8_t(0xC0 | t.channel), clamp7(program)}});
}

void Song::tempo(double beat, double bpm) { tempi_.push_back({beat, bpm}); }

// Adds up stretches of constant tempo, each lasting until the next change or the last note-off.
// With 120 bpm from beat 0, 60 bpm from beat 8 and the end at beat 12, that is 8 * 0.5 + 4 * 1 = 8
// seconds. The silent tail added by smf() is not included. Tempi must be non-zero.
double Song::lengthSeconds() const {
    std::vector<std::pair<double, double>> t = tempi_;
    std::stable_sort(t.begin(), t.end());
    double end = double(endTick_) / kPpq, sec = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        double from = t[i].first, to = i + 1 < t.size() ? std::min(end, t[i + 1].first) : end;
        // Skips tempo changes that lie at or after the last note-off, which would otherwise count
        // negative time.
        if (to > from) sec += (to - from) * 60.0 / t[i].second;
    }
    return sec;
}

// Leaves the song unchanged, so it can be called again after more notes are added.
std::vector<uint8_t> Song::smf() const {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    putBe32(out, 6);
    putBe16(out, 1);  // format 1
    // One more than the instrument tracks, for the conductor track written first.
    putBe16(out, uint32_t(tracks_.size() + 1));
    putBe16(out, kPpq);

    // Takes its events by value because it sorts them; callers' lists keep their order.
    auto writeTrack = [&out](std::vector<Event> events, uint32_t endTick) {
        // Events are pushed in whatever order the music was generated, yet the file stores
        // differences between ticks. Unsorted, the subtraction below would wrap to a huge delay.
        // Stability keeps equal tick and order in the sequence they were added.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> body;
        uint32_t now = 0;
        for (const Event& e : events) {
            putVlq(body, e.tick - now);
            now = e.tick;
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        // A controller or tempo change may lie beyond the last note and its tail; the end-of-track
        // event then follows it immediately.
        putVlq(body, endTick > now ? endTick - now : 0);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk header needs the byte count, which is why the body is built in its own buffer
        // first.
        putBe32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    };

    // A short tail lets the last notes ring out before the sequence ends.
    uint32_t endTick = endTick_ + kPpq;
    std::vector<Event> conductor;
    conductor.push_back({0, 0, metaText(0x03, title_)});
    conductor.push_back({0, 0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}});  // GM system on
    // The time signature stores its denominator as a power of two: 2 means 4, so beats are quarter
    // notes.
    int denominatorPower = 2;
    conductor.push_back({0, 0, {0xFF, 0x58, 0x04, uint8_t(beatsPerBar_), uint8_t(denominatorPower), 24, 8}});
    for (const auto& [beat, bpm] : tempi_) {
        // MIDI tempo is microseconds per quarter note in three bytes: 120 bpm gives 500000,
        // written 07 A1 20. The bpm must stay above about 3.58 for the value to fit in 24 bits.
        uint32_t us = uint32_t(std::round(60000000.0 / bpm));
        conductor.push_back(
            {tickOf(beat), 0, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}});
    }
    writeTrack(conductor, endTick);
    for (const Track& t : tracks_) writeTrack(t.events, endTick);
    return out;
}

std::vector<uint8_t> wrapRmid(const std::vector<uint8_t>& smf) {
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    uint32_t dataSize = uint32_t(smf.size());
    uint32_t padded = dataSize + (dataSize & 1);
    // The RIFF size covers the form type (4), the data chunk header (8) and the padded body, while
    // the data chunk states its size without padding. For 101 bytes of MIDI that is 114 and 101,
    // with one zero byte at the end.
    putLe32(out, 4 + 8 + padded);
    out.insert(out.end(), {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
    putLe32(out, dataSize);
    out.insert(out.end(), smf.begin(), smf.end());
    if (dataSize & 1) out.push_back(0);
    return out;
}

// Notes are written one token late: a pitch is only remembered, and flush() plays it when the next
// pitch, a rest or the end of the line shows that no "-" will lengthen it. "C4q -e Rq" from beat 0
// plays C4 for 1.5 * 0.95 = 1.425 beats and returns 2.5.
double melody(Song& s, int track, double beat, std::string_view line, int velocity, int transpose, double legato) {
    size_t i = 0;
    // The last sounding note or chord, so "-" can lengthen it.
    std::vector<int> lastKeys;
    double lastStart = 0, lastLength = 0;
    int lastVelocity = velocity;
    auto flush = [&]() {
        for (int k : lastKeys) s.note(track, lastStart, lastLength * legato, k, lastVelocity);
        lastKeys.clear();
    };
    // Moves the caller's index past the pitch it reads. The accidental is added without wrapping,
    // so C4 is 5 * 12 = 60, Bb3 is 58 and Cb4 is 59, just below C4 and not an octave above.
    auto parsePitch = [&](size_t& j) {
        int pc = pitchClass(char(line[j++]));
        while (j < line.size() && (line[j] == '#' || line[j] == 'b')) pc += line[j++] == '#' ? 1 : -1;
        int octave = 0;
        bool digits = false;
        while (j < line.size() && line[j] >= '0' && line[j] <= '9') {
            octave = octave * 10 + (line[j++] - '0');
            digits = true;
        }
        if (!digits) throw std::runtime_error("note without octave in: " + std::string(line));
        return (octave + 1) * 12 + pc + transpose;
    };
    while (i < line.size()) {
        char c = line[i];
        // Bar lines are only for the reader; whether a bar adds up is not checked.
        if (c == ' ' || c == '|' || c == '\n') {
            ++i;
            continue;
        }
        std::vector<int> keys;
        bool hold = false, rest = false;
        if (c == '[') {
            ++i;
            while (i < line.size() && line[i] != ']') {
                if (line[i] == ' ') {
                    ++i;
                    continue;
                }
                keys.push_back(parsePitch(i));
            }
            ++i;
        } else if (c == 'R') {
            rest = true;
            ++i;
        } else if (c == '-') {
            hold = true;
            ++i;
        } else {
            keys.push_back(parsePitch(i));
        }
        // Length in beats. Suffixes multiply it: "e." lasts 0.75 and "et" a third of a beat.
        double len = 0;
        if (i < line.size()) {
            switch (line[i]) {
            case 'w': len = 4; break;
            case 'h': len = 2; break;
            case 'q': len = 1; break;
            case 'e': len = 0.5; break;
            case 's': len = 0.25; break;
            default: throw std::runtime_error("missing length in: " + std::string(line.substr(0, i + 1)));
            }
            ++i;
        }
        while (i < line.size() && (line[i] == '.' || line[i] == 't')) len *= line[i++] == '.' ? 1.5 : 2.0 / 3.0;
        // Accent marks add up, 14 per mark, and count from the line's base velocity, so they
        // affect one token only. Rests and holds ignore the result.
        int v = velocity;
        while (i < line.size() && (line[i] == '!' || line[i] == '?')) v += line[i++] == '!' ? 14 : -14;
        if (hold) {
            // After a rest there are no remembered keys, so a hold there just lets time pass.
            lastLength += len;
        } else {
            flush();
            if (!rest) {
                lastKeys = keys;
                lastStart = beat;
                lastLength = len;
                lastVelocity = v;
            }
        }
        beat += len;
    }
    // The final note is still waiting at this point and would be lost without this call.
    flush();
    return beat;
}

namespace {

// Reads root, accidentals, quality and an optional "/bass" in that order. "Bb/D" with transpose 3
// gives root 10 + 3 = 13, wrapped to 1, and bass 2 + 3 = 5.
Chord parseChord(std::string_view t, double beats, int transpose) {
    Chord c;
    c.beats = beats;
    size_t i = 0;
    c.root = pitchClass(char(t[i++]));
    while (i < t.size() && (t[i] == '#' || t[i] == 'b')) c.root += t[i++] == '#' ? 1 : -1;
    std::string_view rest = t.substr(i);
    std::string_view slash;
    if (size_t p = rest.find('/'); p != std::string_view::npos) {
        slash = rest.substr(p + 1);
        rest = rest.substr(0, p);
    }
    // Consumes the prefix on a match, so whatever is left in rest is still unexplained.
    auto starts = [&rest](std::string_view pre) {
        if (rest.substr(0, pre.size()) == pre) {
            rest = rest.substr(pre.size());
            return true;
        }
        return false;
    };
    // Longer names must be tested before their own beginnings: with "m" first, "maj7" would match
    // as minor and leave "aj7" behind. A bare root falls through to major.
    if (starts("maj7")) c.tones = {0, 4, 7, 11};
    else if (starts("m7b5")) c.tones = {0, 3, 6, 10};
    else if (starts("m7")) c.tones = {0, 3, 7, 10};
    else if (starts("m")) c.tones = {0, 3, 7};
    else if (starts("dim")) c.tones = {0, 3, 6};
    else if (starts("sus4")) c.tones = {0, 5, 7};
    else if (starts("sus2")) c.tones = {0, 2, 7};
    else if (starts("7")) c.tones = {0, 4, 7, 10};
    else c.tones = {0, 4, 7};
    // Tested separately so that it can follow any quality, as in "madd9".
    if (starts("add9")) c.tones.push_back(14);
    if (!rest.empty()) throw std::runtime_error("unknown chord " + std::string(t));
    c.bass = c.root;
    if (!slash.empty()) {
        size_t j = 0;
        c.bass = pitchClass(char(slash[j++]));
        while (j < slash.size() && (slash[j] == '#' || slash[j] == 'b')) c.bass += slash[j++] == '#' ? 1 : -1;
    }
    // The second modulo is needed because % keeps the sign in C++: Cb gives -1, which has to
    // become 11.
    c.root = ((c.root + transpose) % 12 + 12) % 12;
    c.bass = ((c.bass + transpose) % 12 + 12) % 12;
    return c;
}

// Chord tones from low to high within [lo, hi].
std::vector<int> voicing(const Chord& c, int centre, int count) {
    // Gathers chord tones from a window around the centre and keeps the count nearest to it, which
    // makes successive chords move little. C major around 60 finds 55, 60, 64, 67 and 72; with
    // count 3 it returns 55, 60, 64.
    std::vector<int> keys;
    for (int k = centre - 7; k <= centre + 12 && int(keys.size()) < 8; ++k) {
        int rel = ((k - c.root) % 12 + 12) % 12;
        for (int t : c.tones)
            if (t % 12 == rel) {
                keys.push_back(k);
                // One match is enough; two tones of the same pitch class must not add the key
                // twice.
                break;
            }
    }
    // Keep the notes closest to the centre.
    std::sort(keys.begin(), keys.end(), [centre](int a, int b) { return std::abs(a - centre) < std::abs(b - centre); });
    if (int(keys.size()) > count) keys.resize(size_t(count));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// octaveRoot is a C; the bass stays between the G# below it and the G above it.
int bassKey(const Chord& c, int octaveRoot) { return octaveRoot + c.bass - (c.bass > 7 ? 12 : 0); }

}  // namespace

// "C | Am7 F" in four-beat bars gives C four beats and the other two chords two each. An empty bar
// adds no chord and therefore takes no time.
std::vector<Chord> progression(std::string_view text, int beatsPerBar, int transpose) {
    std::vector<Chord> out;
    size_t start = 0;
    // The comparison includes text.size() because the last bar has no closing "|"; the step past
    // end then finishes the loop.
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view bar = text.substr(start, end - start);
        std::vector<std::string_view> names;
        size_t i = 0;
        while (i < bar.size()) {
            while (i < bar.size() && bar[i] == ' ') ++i;
            size_t j = i;
            while (j < bar.size() && bar[j] != ' ') ++j;
            if (j > i) names.push_back(bar.substr(i, j - i));
            i = j;
        }
        for (std::string_view n : names)
            out.push_back(parseChord(n, double(beatsPerBar) / double(names.size()), transpose));
        start = end + 1;
    }
    return out;
}

double progressionBeats(const std::vector<Chord>& prog) {
    double b = 0;
    for (const Chord& c : prog) b += c.beats;
    return b;
}

// The loops stop slightly before the chord's end, so accumulated rounding cannot put an extra
// strike on the next chord's first beat.
double comp(Song& s, int track, double beat, const std::vector<Chord>& prog, Comp style, int centre, int velocity) {
    for (const Chord& c : prog) {
        std::vector<int> keys = voicing(c, centre, style == Comp::Pad ? 4 : 3);
        double end = beat + c.beats;
        switch (style) {
        case Comp::Pad:
            for (int k : keys) s.note(track, beat, c.beats - 0.05, k, velocity);
            break;
        case Comp::Block:
            for (double b = beat; b < end - 1e-6; b += 1)
                for (int k : keys) s.note(track, b, 0.9, k, velocity - (b == beat ? 0 : 8));
            break;
        case Comp::Strum:
            for (double b = beat; b < end - 1e-6; b += 2)
                for (size_t n = 0; n < keys.size(); ++n)
                    s.note(track, b + 0.04 * double(n), std::min(2.0, end - b) - 0.1, keys[n], velocity);
            break;
        case Comp::Offbeat:
            for (double b = beat + 0.5; b < end - 1e-6; b += 1)
                for (int k : keys) s.note(track, b, 0.35, k, velocity);
            break;
        case Comp::Pizz:
            for (double b = beat + 1; b < end - 1e-6; b += 2)
                for (int k : keys) s.note(track, b, 0.3, k, velocity);
            break;
        case Comp::Waltz:
            for (double b = beat + 1; b < end - 1e-6; b += 1)
                for (int k : keys) s.note(track, b, 0.5, k, velocity - (int(b - beat) % 3 == 2 ? 8 : 0));
            break;
        case Comp::Arp8:
        case Comp::Arp16: {
            double step = style == Comp::Arp8 ? 0.5 : 0.25;
            // Four voiced keys plus the low root make a cycle of eight. C around 60 gives 48, 55,
            // 60, 64, 67, 64, 60, 55, which fills four beats in eighths. The peak is not repeated,
            // and the cycle restarts with every chord.
            std::vector<int> up = voicing(c, centre, 4);
            // Root below, then up and down through the chord.
            int below = up.front() - 1;
            while (((below - c.root) % 12 + 12) % 12 != 0) --below;
            std::vector<int> cycle{below};
            for (int k : up) cycle.push_back(k);
            for (size_t n = up.size() - 1; n >= 1; --n) cycle.push_back(up[n - 1]);
            size_t n = 0;
            for (double b = beat; b < end - 1e-6; b += step, ++n) {
                int k = cycle[n % cycle.size()];
                // Notes last 1.8 steps, so neighbours overlap and blend.
                s.note(track, b, step * 1.8, k, velocity - (n % 2 ? 10 : 0));
            }
            break;
        }
        }
        beat = end;
    }
    return beat;
}

// Patterns restart on every chord, and the extra notes on later beats are added only when the
// chord is long enough to hold them.
double bassLine(Song& s, int track, double beat, const std::vector<Chord>& prog, Bass style, int octaveRoot,
                int velocity) {
    for (size_t i = 0; i < prog.size(); ++i) {
        const Chord& c = prog[i];
        int r = bassKey(c, octaveRoot);
        int fifth = r + 7 > octaveRoot + 16 ? r - 5 : r + 7;
        double end = beat + c.beats;
        switch (style) {
        case Bass::Long: s.note(track, beat, c.beats - 0.05, r, velocity); break;
        case Bass::Half:
            s.note(track, beat, std::min(2.0, c.beats) - 0.1, r, velocity);
            if (c.beats >= 4) s.note(track, beat + 2, 1.9, fifth, velocity - 8);
            break;
        case Bass::Drive:
            for (double b = beat; b < end - 1e-6; b += 0.5)
                s.note(track, b, 0.4, r, velocity - (std::fmod(b - beat, 1.0) > 0.1 ? 10 : 0));
            break;
        case Bass::Pop:
            s.note(track, beat, 1.4, r, velocity);
            s.note(track, beat + 1.5, 0.45, r, velocity - 12);
            if (c.beats >= 4) {
                s.note(track, beat + 2, 0.9, fifth, velocity - 6);
                s.note(track, beat + 3, 0.9, r + 12, velocity - 10);
            }
            break;
        case Bass::Walk: {
            // The last walking note leads by a semitone into the next chord's bass, from below if
            // that is higher. From C to F with octaveRoot 36 the walk is 36, 40, 43, 40, then 41.
            // A chord shorter than four beats ends before reaching it.
            int next = i + 1 < prog.size() ? bassKey(prog[i + 1], octaveRoot) : r;
            int third = r + c.tones[1];
            std::vector<int> walk{r, third, fifth, next + (next > r ? -1 : 1)};
            for (int n = 0; n < int(c.beats) && n < 4; ++n) s.note(track, beat + n, 0.85, walk[size_t(n)], velocity - (n ? 8 : 0));
            break;
        }
        case Bass::Waltz:
            // One note every three beats, alternating root and fifth; a chord lasting a single
            // three-beat bar gets only the root.
            for (double b = beat; b < end - 1e-6; b += 3) s.note(track, b, 0.9, int(b - beat) % 6 ? fifth : r, velocity);
            break;
        case Bass::Ostinato: {
            // Semitone offsets from the bass note, one per eighth: octave leaps with a semitone
            // neighbour above, then below.
            static const int pattern[8] = {0, 12, 0, 1, 0, 12, 0, -1};
            int n = 0;
            for (double b = beat; b < end - 1e-6; b += 0.5, ++n)
                s.note(track, b, 0.4, r + pattern[n % 8], velocity - (n % 2 ? 12 : 0));
            break;
        }
        }
        beat = end;
    }
    return beat;
}

namespace {
// General MIDI percussion keys. They sound as drums only on a track that uses the drum channel.
enum Kit {
    Kick = 36, SideStick = 37, Snare = 38, Clap = 39, LowTom = 45, MidTom = 47, HighTom = 50, FloorTom = 41,
    ClosedHat = 42, PedalHat = 44, OpenHat = 46, Crash = 49, Ride = 51, Shaker = 82, Triangle = 81
};
}

// Writes whole bars and returns the beat after them, even for Drums::None, so a silent section
// still takes its time. Patterns with hits at beat 3 or later are laid out for four-beat bars,
// while the steady cymbal and shaker loops follow the song's metre.
double drums(Song& s, int track, double beat, int bars, Drums style, int velocity, bool crash, bool fill) {
    int bpb = s.beatsPerBar();
    for (int bar = 0; bar < bars; ++bar) {
        double b0 = beat + double(bar * bpb);
        bool last = bar == bars - 1;
        if (bar == 0 && crash && style != Drums::None) s.note(track, b0, 1.5, Crash, velocity);
        auto hit = [&](double at, int key, int v) { s.note(track, b0 + at, 0.2, key, v); };
        switch (style) {
        case Drums::None: break;
        case Drums::Pop:
        case Drums::Anthem:
        case Drums::March:
            for (int e = 0; e < bpb * 2; ++e) hit(e * 0.5, ClosedHat, velocity - (e % 2 ? 30 : 18));
            hit(0, Kick, velocity);
            hit(2, Kick, velocity - 6);
            if (style != Drums::March) hit(2.5, Kick, velocity - 20);
            hit(1, Snare, velocity - 8);
            hit(3, Snare, velocity - 4);
            if (style == Drums::March) {
                hit(3.5, Snare, velocity - 30);
                hit(1.75, Snare, velocity - 36);
            }
            break;
        case Drums::Soft:
            for (int q = 0; q < bpb; ++q) hit(q, Ride, velocity - 26);
            hit(0, Kick, velocity - 14);
            hit(2, SideStick, velocity - 16);
            break;
        case Drums::Shaker:
            for (int e = 0; e < bpb * 2; ++e) hit(e * 0.5, Shaker, velocity - (e % 2 ? 34 : 24));
            if (bar % 2 == 0) hit(0, LowTom, velocity - 22);
            break;
        case Drums::Swing:
            hit(0, Ride, velocity - 14);
            hit(1, Ride, velocity - 18);
            hit(1.5, Ride, velocity - 26);
            hit(2, Ride, velocity - 14);
            hit(3, Ride, velocity - 18);
            hit(3.5, Ride, velocity - 26);
            hit(1, PedalHat, velocity - 20);
            hit(3, PedalHat, velocity - 20);
            hit(0, Kick, velocity - 20);
            break;
        case Drums::Waltz:
            hit(0, Kick, velocity - 6);
            hit(1, SideStick, velocity - 18);
            hit(2, SideStick, velocity - 22);
            for (int q = 0; q < bpb; ++q) hit(q, ClosedHat, velocity - 30);
            break;
        case Drums::Tension:
            hit(0, Kick, velocity);
            hit(0.5, Kick, velocity - 18);
            hit(2, FloorTom, velocity - 12);
            if (bar % 2 == 1) hit(3.5, LowTom, velocity - 16);
            for (int q = 0; q < bpb; ++q) hit(q, PedalHat, velocity - 32);
            break;
        case Drums::Ethereal:
            hit(0, Triangle, velocity - 20);
            hit(0, Kick, velocity - 34);
            // Every fourth bar swells in sixteenths, from velocity - 44 up to velocity - 14.
            if (bar % 4 == 3)
                for (int n = 0; n < 16; ++n) hit(n * 0.25, Ride, velocity - 44 + n * 2);
            break;
        }
        if (last && fill && style != Drums::None && style != Drums::Ethereal) {
            // A short tom run over the last beat leads into the next section.
            hit(bpb - 1, HighTom, velocity - 8);
            hit(bpb - 0.75, HighTom, velocity - 12);
            hit(bpb - 0.5, MidTom, velocity - 8);
            hit(bpb - 0.25, LowTom, velocity - 4);
        }
    }
    return beat + double(bars * bpb);
}

}  // namespace demo
