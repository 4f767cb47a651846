#pragma once
// Standard MIDI File writer and the few musical helpers the demo's pieces are written with.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// A piece as tracks of timed events; positions are in beats (quarter notes).
class Song {
public:
    Song(std::string title, double bpm, int beatsPerBar);

    int beatsPerBar() const { return beatsPerBar_; }
    double bar(double n) const { return n * beatsPerBar_; }
    // Channel 9 is the General MIDI drum channel.
    int addTrack(const std::string& name, int channel, int program, int volume, int pan, int reverb = 50,
                 int chorus = 0, int bank = 0);
    void note(int track, double beat, double length, int key, int velocity);
    void controller(int track, double beat, int number, int value);
    void program(int track, double beat, int program);
    void tempo(double beat, double bpm);
    // Offbeat eighths are played late by this fraction of a beat (0 = straight).
    void setSwing(double amount) { swing_ = amount; }

    double lengthSeconds() const;
    // Format 1: a conductor track (name, tempo, metre, GM reset) and one track per instrument.
    std::vector<uint8_t> smf() const;

private:
    struct Event {
        uint32_t tick;
        int order;  // at one tick: set-up, then note-offs, then note-ons
        std::vector<uint8_t> bytes;
    };
    struct Track {
        std::string name;
        int channel;
        std::vector<Event> events;
    };
    uint32_t tickOf(double beat) const;
    double swung(double beat) const;

    std::string title_;
    int beatsPerBar_;
    double swing_ = 0;
    std::vector<std::pair<double, double>> tempi_;  // beat, bpm
    std::vector<Track> tracks_;
    uint32_t endTick_ = 0;
};

// Wraps a Standard MIDI File in a RIFF RMID container.
std::vector<uint8_t> wrapRmid(const std::vector<uint8_t>& smf);

// Plays a line written as tokens: pitch (C4 = 60, with # or b) or R (rest) or - (hold the previous note),
// then a length: w h q e s (1/16), optionally dotted "." or triplet "t"; "[C4E4G4]q" is a chord;
// "!" after a token accents it, "?" softens it. Returns the beat after the last token.
double melody(Song& s, int track, double beat, std::string_view line, int velocity, int transpose = 0,
              double legato = 0.95);

struct Chord {
    int root = 0;             // pitch class
    int bass = 0;             // pitch class of the lowest note (slash chords)
    std::vector<int> tones;   // semitones above the root, root included
    double beats = 4;         // how long it lasts
};
// "C | G/B | Am7 F | E7": bars separated by "|", chords in a bar share it evenly.
std::vector<Chord> progression(std::string_view text, int beatsPerBar, int transpose = 0);
double progressionBeats(const std::vector<Chord>& prog);

enum class Comp { Pad, Arp8, Arp16, Offbeat, Waltz, Pizz, Block, Strum };
enum class Bass { Long, Half, Drive, Pop, Walk, Waltz, Ostinato };
enum class Drums { None, Pop, Soft, Shaker, Swing, Waltz, Tension, Ethereal, Anthem, March };

// Chords voiced near the centre pitch, in the given pattern; returns the beat after the progression.
double comp(Song& s, int track, double beat, const std::vector<Chord>& prog, Comp style, int centre,
            int velocity);
double bassLine(Song& s, int track, double beat, const std::vector<Chord>& prog, Bass style, int octaveRoot,
                int velocity);
// Bars of a drum pattern; a crash opens the first bar, a fill closes the last one when asked.
double drums(Song& s, int track, double beat, int bars, Drums style, int velocity, bool crash, bool fill);

}  // namespace demo
