// The demo's ten pieces of music, written with the helpers of midi.h.
#include "music.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "midi.h"

namespace demo {

namespace {

// General MIDI programs used here (0-based).
enum Program {
    // General MIDI tables count programs from 1, so each value here is one lower than the printed
    // number: Flute is 73 here and 74 in the tables. The enum is unscoped, which lets its names
    // convert to plain integers in the addTrack() calls.
    Piano = 0, HonkyTonk = 3, EPiano = 4, Celesta = 8, Glockenspiel = 9, MusicBox = 10, Vibraphone = 11,
    Accordion = 21, NylonGuitar = 24, AcousticBass = 32, FingeredBass = 33, FretlessBass = 35, Violin = 40,
    Cello = 42, Pizzicato = 45, Harp = 46, Timpani = 47, Strings = 48, SlowStrings = 49, Choir = 52, Oohs = 53,
    Trumpet = 56, Tuba = 58, Horn = 60, Brass = 61, Oboe = 68, Bassoon = 70, Clarinet = 71, Flute = 73,
    WarmPad = 89, HaloPad = 94
};
// Channels count from 0 here, so 9 is the one General MIDI numbers as 10 and keeps for percussion.
// On it a key picks an instrument rather than a pitch: key 49 in the calls below is a crash cymbal
// and key 36 a bass drum.
constexpr int kDrumChannel = 9;

// Catches a miscounted line while writing the score: every part of a section must end together.
void expectBeat(double got, double want, const char* what) {
    // The positions are doubles, so they are compared with a small tolerance. The shortest note in
    // the scores, a sixteenth, lasts 0.25 beats, so one missing or extra note is far above 1e-6
    // and is caught. Two miscounts that cancel each other within a section pass, since nothing but
    // the end is compared.
    if (std::abs(got - want) > 1e-6) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s ends at beat %.3f, expected %.3f", what, got, want);
        // runtime_error copies the text, so the local buffer may go out of scope. composeAll()
        // does not catch this, so one wrong line stops the whole set.
        throw std::runtime_error(buf);
    }
}

// bgm01: the opening theme. Wistful, D major; flute, piano, strings.
Song openingTheme() {
    Song s("Morvane - Opening", 84, 4);
    // Each part takes a MIDI channel of its own, the second argument, because a program change
    // acts on the whole channel. A new track must pick a free number and leave 9 to the drums.
    int flute = s.addTrack("Flute", 0, Flute, 100, 70, 70);
    int violin = s.addTrack("Violin", 1, Violin, 92, 50, 70);
    int piano = s.addTrack("Piano", 2, Piano, 88, 64, 60);
    int strings = s.addTrack("Strings", 3, Strings, 70, 80, 80);
    int bass = s.addTrack("Bass", 4, AcousticBass, 96, 60, 30);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 72, 64, 40);

    // A vertical bar separates measures, and two chords between bars share that measure. progA
    // stops on A7, which pulls on into the next section, while progEnd squeezes Em7 and A7 into
    // measure seven to leave the eighth for the home chord D.
    const char* progA = "D | A/C# | Bm | G | D/F# | G | Em7 | A7";
    const char* progEnd = "D | A/C# | Bm | G | D/F# | G | Em7 A7 | D";
    const char* progB = "G | A | F#m | Bm | G | A | Bm A/C# | D";
    // The letter after a pitch gives its length: w is 4 beats, h 2, q 1, e a half and s a quarter.
    // A dot adds half again, and R is a rest. The first measure is thus 1.5 + 0.5 + 1 + 1 = 4, and
    // eight such measures give the 32 beats that expectBeat() asks for.
    const char* melA = "F#5q. E5e D5q A4q | C#5q. D5e E5h | D5q. C#5e B4q F#5q | G5h. Rq |"
                       "F#5q. E5e D5q F#5q | G5q. A5e B5q G5q | A5q G5e F#5e E5q D5q | E5w";
    const char* melEnd = "F#5q. E5e D5q A4q | C#5q. D5e E5h | D5q. C#5e B4q F#5q | G5h. Rq |"
                         "F#5q. E5e D5q F#5q | G5q. A5e B5q G5q | A5q G5e F#5e E5h | D5w";
    const char* melB = "B5q A5q G5q D5q | C#5q. D5e E5h | A5q. G5e F#5h | F#5q E5q D5q B4q |"
                       "G5q. F#5e E5q D5q | E5q. F#5e G5q A5q | B5h A5h | A5w";

    // t is the beat where the current section starts. The parts of a section are written at the
    // same t, and the last call stores its returned end in t, so that call has to stay last: a
    // part placed after it would start one section late.
    double t = 0;
    // Intro: the piano alone.
    auto intro = progression("G | A", 4);
    comp(s, piano, t, intro, Comp::Arp8, 62, 86);
    comp(s, strings, t, intro, Comp::Pad, 60, 48);
    t = bassLine(s, bass, t, intro, Bass::Long, 36, 76);

    auto a = progression(progA, 4);
    // melody() returns the beat where its line ends, and that is what gets checked. The chord
    // string is not checked this way, yet bassLine() below sets the next t from it, so both must
    // span eight measures.
    expectBeat(melody(s, flute, t, melA, 92), t + 32, "bgm01 A");
    comp(s, piano, t, a, Comp::Arp8, 62, 66);
    comp(s, strings, t, a, Comp::Pad, 60, 52);
    t = bassLine(s, bass, t, a, Bass::Long, 36, 78);

    auto b = progression(progB, 4);
    expectBeat(melody(s, violin, t, melB, 96), t + 32, "bgm01 B");
    melody(s, flute, t, melB, 60, -12);
    comp(s, piano, t, b, Comp::Arp8, 62, 64);
    comp(s, strings, t, b, Comp::Pad, 60, 60);
    drums(s, kit, t, 8, Drums::Soft, 80, true, true);
    t = bassLine(s, bass, t, b, Bass::Half, 36, 82);

    auto e = progression(progEnd, 4);
    expectBeat(melody(s, flute, t, melEnd, 100), t + 32, "bgm01 A'");
    melody(s, violin, t, melEnd, 70, -12);
    comp(s, piano, t, e, Comp::Arp8, 62, 66);
    comp(s, strings, t, e, Comp::Pad, 60, 62);
    // Seven measures of drums under eight of chords leave the closing D without the kit.
    drums(s, kit, t, 7, Drums::Soft, 80, true, false);
    t = bassLine(s, bass, t, e, Bass::Half, 36, 82);

    // Coda: the opening chords once more, dying away.
    auto coda = progression("G | D", 4);
    comp(s, piano, t, coda, Comp::Arp8, 62, 54);
    comp(s, strings, t, coda, Comp::Pad, 60, 50);
    melody(s, flute, t, "Rh B4q A4q | A4w", 70);
    bassLine(s, bass, t, coda, Bass::Long, 36, 66);
    return s;
}

// bgm02: everyday school life after class. Bright C major; clarinet, electric piano, pop drums.
Song schoolDays() {
    Song s("After School", 116, 4);
    int clarinet = s.addTrack("Clarinet", 0, Clarinet, 100, 56, 50);
    int glock = s.addTrack("Glockenspiel", 1, Glockenspiel, 64, 80, 60);
    int ep = s.addTrack("Electric Piano", 2, EPiano, 84, 70, 50, 30);
    int strings = s.addTrack("Strings", 3, Strings, 58, 40, 70);
    int bass = s.addTrack("Bass", 4, FingeredBass, 100, 64, 20);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 84, 64, 30);

    const char* progA = "C | G/B | Am | Em | F | C/E | Dm7 | G7";
    const char* progB = "F | G | Em | Am | Dm7 | Em7 | F | G7";
    const char* melA = "E5e G5e C6q B5e G5e E5q | D5q. E5e D5q B4q | C5e E5e A5q G5e E5e C5q | B4h. Rq |"
                       "A4e C5e F5q E5e F5e A5q | G5q. F5e E5q C5q | D5e E5e F5e A5e C6q A5q | G5h. Rq";
    const char* melB = "A5q. G5e F5q C5q | D5q. E5e D5q B4q | E5q. G5e B5q G5q | A5h E5q C5q |"
                       "D5q F5q A5q D6q | B5q. A5e G5q E5q | F5q A5q C6q A5q | B5q G5q F5q D5q";

    double t = 0;
    auto intro = progression("F | G7", 4);
    comp(s, ep, t, intro, Comp::Offbeat, 64, 74);
    drums(s, kit, t, 2, Drums::Pop, 84, false, true);
    t = bassLine(s, bass, t, intro, Bass::Pop, 36, 92);

    // The loop gives A, B, A: round 0 plays both halves, and round 1 repeats A with glockenspiel
    // and strings added, then leaves. After the two-measure intro t is 8, then 40, 72 and 104, and
    // the ending starts at 104. The exit has to follow bassLine(), or the ending would land on top
    // of the second A.
    for (int round = 0; round < 2; ++round) {
        auto a = progression(progA, 4);
        expectBeat(melody(s, clarinet, t, melA, 96), t + 32, "bgm02 A");
        if (round == 1) melody(s, glock, t, melA, 70);
        comp(s, ep, t, a, Comp::Offbeat, 64, 72);
        if (round == 1) comp(s, strings, t, a, Comp::Pad, 67, 46);
        drums(s, kit, t, 8, Drums::Pop, 86, true, true);
        t = bassLine(s, bass, t, a, Bass::Pop, 36, 96);
        if (round == 1) break;

        auto b = progression(progB, 4);
        expectBeat(melody(s, clarinet, t, melB, 98), t + 32, "bgm02 B");
        melody(s, glock, t, melB, 60);
        comp(s, ep, t, b, Comp::Offbeat, 64, 70);
        comp(s, strings, t, b, Comp::Pad, 67, 52);
        drums(s, kit, t, 8, Drums::Pop, 88, true, true);
        t = bassLine(s, bass, t, b, Bass::Pop, 36, 96);
    }
    auto end = progression("F G | C", 4);
    melody(s, clarinet, t, "A5q B5q C6h.", 100);
    melody(s, glock, t, "A5q B5q C6h.", 70);
    comp(s, ep, t, end, Comp::Block, 64, 76);
    drums(s, kit, t, 1, Drums::Pop, 84, true, false);
    bassLine(s, bass, t, end, Bass::Long, 36, 96);
    return s;
}

// bgm03: the school doctor. A comic swing in F; bassoon, pizzicato, clarinet.
Song doctorTheme() {
    Song s("Doctor Kirishima", 132, 4);
    s.setSwing(0.16);
    int bassoon = s.addTrack("Bassoon", 0, Bassoon, 104, 50, 40);
    int clarinet = s.addTrack("Clarinet", 1, Clarinet, 96, 80, 50);
    int pizz = s.addTrack("Pizzicato", 2, Pizzicato, 92, 70, 50);
    int piano = s.addTrack("Piano", 3, Piano, 70, 40, 40);
    int tuba = s.addTrack("Tuba", 4, Tuba, 98, 64, 30);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 76, 64, 30);

    const char* progA = "F | D7 | Gm7 | C7 | F | D7 | G7 | C7";
    const char* progB = "Bb | Bbm | F | D7 | Gm7 | C7 | F D7 | Gm7 C7";
    // Accidentals follow the chords above: Bb3 over Gm7 in measure three, but B3 natural over G7
    // in measure seven, and F sharp over both D7 measures. A change in progA needs the matching
    // change here.
    const char* melA = "F3e A3e C4e F4e Rq C4q | F#3e A3e C4e D4e Rq A3q | Bb3q D4q F4e E4e D4q |"
                       "E4e G4e Bb4e G4e E4q C4q | A3e C4e F4e A4e Rq F4q | F#4e A4e C5e A4e F#4q D4q |"
                       "G4e F4e D4e B3e G3q B3q | C4q E4q G4q Rq";
    const char* melB = "D5q. C5e Bb4q F4q | Db5q. C5e Bb4q F4q | C5e A4e F4e A4e C5q F5q | F#5q. E5e D5q A4q |"
                       "Bb4e D5e F5e D5e Bb4q G4q | E5q. D5e C5q Bb4q | A4q C5q F#4q A4q | G4q Bb4q E4q C4q";

    double t = 0;
    auto intro = progression("C7 | C7", 4);
    melody(s, pizz, t, "C4e E4e G4e Bb4e C5q Rq | Bb4e G4e E4e C4e Rh", 90);
    drums(s, kit, t, 2, Drums::Swing, 80, false, false);
    t = bassLine(s, tuba, t, intro, Bass::Walk, 36, 96);

    for (int round = 0; round < 3; ++round) {
        // Round 1 is the bridge, giving A, B, A. On the bridge the clarinet leads and the bassoon
        // follows an octave lower; in round 2 both play melA 12 semitones up, so they sound in
        // unison.
        bool bridge = round == 1;
        auto p = progression(bridge ? progB : progA, 4);
        if (bridge) {
            expectBeat(melody(s, clarinet, t, melB, 96, 0, 0.8), t + 32, "bgm03 B");
            melody(s, bassoon, t, melB, 60, -12, 0.6);
        } else {
            // The last argument differs between the leading lines, 0.8 for the clarinet and 0.55
            // for the bassoon, but it does not move the end beat: both must still return t + 32 to
            // pass.
            expectBeat(melody(s, bassoon, t, melA, 100, round == 2 ? 12 : 0, 0.55), t + 32, "bgm03 A");
            if (round == 2) melody(s, clarinet, t, melA, 72, 12, 0.55);
        }
        comp(s, pizz, t, p, Comp::Pizz, 62, 86);
        comp(s, piano, t, p, Comp::Offbeat, 60, 52);
        drums(s, kit, t, 8, Drums::Swing, 82, round > 0, true);
        t = bassLine(s, tuba, t, p, Bass::Walk, 36, 96);
    }
    // A sly ending: a low bassoon "ta-da".
    melody(s, bassoon, t, "C4e A3e F3q Rq F2q!", 104, 0, 0.6);
    // The chord and the closing pair start 3 beats apart, a quarter plus a half rest. Bassoon,
    // pizzicato, tuba and the cymbal at t + 3 meet on that fourth beat, so a change of length in
    // one has to be made in the others too.
    melody(s, pizz, t, "[F4A4C5]q Rh [F3C4]q", 96);
    melody(s, tuba, t, "F2q Rh F2q", 100, 0, 0.6);
    s.note(kit, t + 3, 1, 49, 80);
    return s;
}

// bgm04: the forest at dusk. A minor, slow; harp, flute, warm pad.
Song forestTheme() {
    Song s("Forest Breath", 72, 4);
    int flute = s.addTrack("Flute", 0, Flute, 98, 54, 90);
    int harp = s.addTrack("Harp", 1, Harp, 96, 80, 80);
    int pad = s.addTrack("Pad", 2, WarmPad, 70, 64, 90);
    int cello = s.addTrack("Cello", 3, Cello, 74, 40, 80);
    int bass = s.addTrack("Bass", 4, AcousticBass, 86, 64, 40);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 70, 64, 60);

    // D/F# brings in F sharp, outside plain A minor, and the next chord F takes it back. melA
    // follows with F#5 in measure three and F5 in measure four. Over the closing Esus4 and E it
    // can hold E5 throughout, a note of both chords.
    const char* progA = "Am | G | D/F# | F | Am | G | Fmaj7 | Esus4 E";
    const char* progB = "F | G | Em | Am | Dm | Em | F | E";
    const char* melA = "A4q. B4e C5q E5q | D5h B4q G4q | A4q. D5e F#5h | F5q E5q C5h |"
                       "A4q. B4e C5q E5q | D5q. E5e G5q B5q | A5h. E5q | E5w";
    const char* melB = "C6q. A5e F5q C6q | B5q. A5e G5q D5q | G5q. F#5e E5q B4q | C5q. D5e E5h |"
                       "F5q. E5e D5q A5q | G5q. F#5e E5q B4q | C5q. D5e F5q A5q | G#5h E5h";

    double t = 0;
    auto intro = progression("Am | Fmaj7", 4);
    comp(s, harp, t, intro, Comp::Arp16, 64, 70);
    comp(s, pad, t, intro, Comp::Pad, 60, 50);
    drums(s, kit, t, 2, Drums::Shaker, 70, false, false);
    t = bassLine(s, bass, t, intro, Bass::Long, 36, 70);

    auto a = progression(progA, 4);
    expectBeat(melody(s, flute, t, melA, 90), t + 32, "bgm04 A");
    comp(s, harp, t, a, Comp::Arp16, 64, 68);
    comp(s, pad, t, a, Comp::Pad, 60, 52);
    drums(s, kit, t, 8, Drums::Shaker, 72, false, false);
    t = bassLine(s, bass, t, a, Bass::Long, 36, 76);

    auto b = progression(progB, 4);
    expectBeat(melody(s, flute, t, melB, 96), t + 32, "bgm04 B");
    melody(s, cello, t, melB, 64, -24);
    comp(s, harp, t, b, Comp::Arp16, 64, 70);
    comp(s, pad, t, b, Comp::Pad, 60, 58);
    drums(s, kit, t, 8, Drums::Shaker, 76, true, false);
    t = bassLine(s, bass, t, b, Bass::Half, 36, 80);

    // The same chords as progA, but with Am in place of Esus4 and E, and the tune ends on A5
    // rather than E5. The shaker below stops one measure early.
    auto a2 = progression("Am | G | D/F# | F | Am | G | Fmaj7 | Am", 4);
    expectBeat(melody(s, flute, t,
                      "A4q. B4e C5q E5q | D5h B4q G4q | A4q. D5e F#5h | F5q E5q C5h |"
                      "A4q. B4e C5q E5q | D5q. E5e G5q B5q | A5h. E5q | A5w",
                      84),
               t + 32, "bgm04 A'");
    comp(s, harp, t, a2, Comp::Arp16, 64, 64);
    comp(s, pad, t, a2, Comp::Pad, 60, 52);
    drums(s, kit, t, 7, Drums::Shaker, 68, false, false);
    t = bassLine(s, bass, t, a2, Bass::Long, 36, 74);
    return s;
}

// bgm05: unease. D minor; low string ostinato, horn, choir, timpani.
Song tensionTheme() {
    Song s("Unease", 100, 4);
    int horn = s.addTrack("Horn", 0, Horn, 104, 56, 70);
    int choir = s.addTrack("Choir", 1, Choir, 76, 74, 90);
    int strings = s.addTrack("Low Strings", 2, Strings, 100, 40, 60);
    int brass = s.addTrack("Brass", 3, Brass, 84, 84, 60);
    int timp = s.addTrack("Timpani", 4, Timpani, 100, 64, 60);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 80, 64, 50);

    const char* progA = "Dm | Dm | Bb | A | Dm | Dm | Gm | A7";
    const char* progB = "Bb | C | A/C# | Dm | Bb | Gm | Eb | A";
    const char* melA = "D4h. F4q | E4h C#4h | D4q F4q Bb4h | A4w | D5h. C5e Bb4e | A4h. F4q | G4q Bb4q D5h | C#5h E5h";
    const char* melB = "F5h. D5q | E5h. C5q | E5q. D5e C#5h | D5w | F5q. E5e D5q Bb4q | D5h Bb4h | Eb5h G5h | E5h C#5h";

    double t = 0;
    auto intro = progression("Dm | Dm", 4);
    // The low strings are written by bassLine(), but its result is dropped here; drums() closes
    // the intro and supplies t.
    bassLine(s, strings, t, intro, Bass::Ostinato, 48, 84);
    melody(s, timp, t, "D2q Rh. | D2q Rq A1q A1q", 96);
    t = drums(s, kit, t, 2, Drums::Tension, 84, false, false);

    auto a = progression(progA, 4);
    expectBeat(melody(s, horn, t, melA, 92), t + 32, "bgm05 A");
    bassLine(s, strings, t, a, Bass::Ostinato, 48, 88);
    comp(s, choir, t, a, Comp::Pad, 62, 46);
    drums(s, kit, t, 8, Drums::Tension, 86, false, false);
    // One timpani stroke opens each measure. Key 38 is a D, which belongs to Dm, Bb and Gm alike;
    // measures four and eight have A and A7 and take 45, an A. With bar = 3, bar % 4 is 3 and that
    // stroke falls at t + 12.
    for (int bar = 0; bar < 8; ++bar) {
        s.note(timp, t + bar * 4, 1, bar % 4 == 3 ? 45 : 38, 92);
        // Every second measure gets a brass stab on its fourth beat, at t + 7, 15, 23 and 31. For
        // bar 3 and bar 7 the chord D F A drops a semitone to C# E G#.
        if (bar % 2 == 1) melody(s, brass, t + bar * 4 + 3, "[D4F4A4]e! Re", 90, bar == 3 || bar == 7 ? -1 : 0);
    }
    // No call stored its end in t here, so the eight measures are added by hand. Change this
    // figure if the section grows or shrinks.
    t += 32;

    auto b = progression(progB, 4);
    expectBeat(melody(s, horn, t, melB, 104), t + 32, "bgm05 B");
    melody(s, choir, t, melB, 58, -12);
    bassLine(s, strings, t, b, Bass::Ostinato, 48, 92);
    comp(s, brass, t, b, Comp::Block, 60, 62);
    drums(s, kit, t, 8, Drums::Tension, 92, true, true);
    for (int bar = 0; bar < 8; ++bar) s.note(timp, t + bar * 4, 1, 38, 100);
    t += 32;

    // It does not resolve: a held minor chord and a last heartbeat.
    melody(s, horn, t, "D4w | -w", 96);
    melody(s, choir, t, "[D4F4A4]w | -w", 60);
    melody(s, strings, t, "[D2D3]w | -w", 90);
    // Sixteen sixteenths fill the first measure with a roll, 16 x 0.25 = 4 beats, and the last
    // stroke opens the second. The drums enter at t + 4, on that same beat.
    melody(s, timp, t, "D2s D2s D2s D2s D2s D2s D2s D2s D2s D2s D2s D2s D2s D2s D2s D2s | D2q", 70);
    drums(s, kit, t + 4, 1, Drums::Tension, 70, false, false);
    return s;
}

// bgm06: the riverbank at sunset. G major, gentle; nylon guitar, oboe, strings.
Song riversideTheme() {
    Song s("Riverside at Dusk", 76, 4);
    int oboe = s.addTrack("Oboe", 0, Oboe, 98, 60, 70);
    int guitar = s.addTrack("Guitar", 1, NylonGuitar, 100, 76, 50);
    int strings = s.addTrack("Strings", 2, SlowStrings, 72, 44, 90);
    int bass = s.addTrack("Bass", 3, FingeredBass, 86, 64, 30);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 64, 64, 40);

    const char* progA = "G | D/F# | Em | C | G/B | C | Am7 | D";
    const char* progB = "C | D | Bm | Em | C | D | G/B C | Am7 D";
    const char* melA = "B4q. A4e G4q D5q | A4q. B4e A4q F#4q | G4q. A4e B4q E5q | E5h. Rq |"
                       "D5q. C5e B4q G4q | C5q. D5e E5q G5q | A5q. G5e E5q C5q | D5w";
    const char* melB = "G5q. E5e C5q E5q | F#5q. E5e D5q A4q | D5q. C#5e B4q F#5q | G5h E5h |"
                       "E5q. D5e C5q G5q | A5q. G5e F#5q D5q | B4q D5q C5q E5q | C5q E5q D5h";

    double t = 0;
    auto intro = progression("G | C", 4);
    comp(s, guitar, t, intro, Comp::Arp8, 60, 72);
    t = bassLine(s, bass, t, intro, Bass::Long, 36, 70);

    auto a = progression(progA, 4);
    expectBeat(melody(s, oboe, t, melA, 90), t + 32, "bgm06 A");
    comp(s, guitar, t, a, Comp::Arp8, 60, 70);
    comp(s, strings, t, a, Comp::Pad, 62, 44);
    t = bassLine(s, bass, t, a, Bass::Long, 36, 76);

    auto b = progression(progB, 4);
    expectBeat(melody(s, oboe, t, melB, 96), t + 32, "bgm06 B");
    // The strings drop their pad for B and play the oboe's line an octave lower.
    melody(s, strings, t, melB, 54, -12);
    comp(s, guitar, t, b, Comp::Arp8, 60, 72);
    drums(s, kit, t, 8, Drums::Soft, 70, false, false);
    t = bassLine(s, bass, t, b, Bass::Half, 36, 80);

    // Am7 and D now share measure seven so that G can close the piece in measure eight. The tune
    // holds F#5 over D and rises to G5.
    auto a2 = progression("G | D/F# | Em | C | G/B | C | Am7 D | G", 4);
    expectBeat(melody(s, oboe, t,
                      "B4q. A4e G4q D5q | A4q. B4e A4q F#4q | G4q. A4e B4q E5q | E5h. Rq |"
                      "D5q. C5e B4q G4q | C5q. D5e E5q G5q | A5q. G5e F#5h | G5w",
                      92),
               t + 32, "bgm06 A'");
    comp(s, guitar, t, a2, Comp::Arp8, 60, 68);
    comp(s, strings, t, a2, Comp::Pad, 62, 56);
    drums(s, kit, t, 7, Drums::Soft, 64, false, false);
    t = bassLine(s, bass, t, a2, Bass::Long, 36, 76);
    return s;
}

// bgm07: the old cinema. A minor waltz; accordion, honky-tonk piano, tuba.
Song cinemaWaltz() {
    Song s("Stardust Cinema Waltz", 150, 3);
    int accordion = s.addTrack("Accordion", 0, Accordion, 96, 60, 60);
    int violin = s.addTrack("Violin", 1, Violin, 86, 80, 70);
    int piano = s.addTrack("Piano", 2, HonkyTonk, 80, 70, 40);
    int tuba = s.addTrack("Tuba", 3, Tuba, 96, 64, 40);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 70, 64, 40);

    // Measures have three beats here, so eight make 24, the figure checked in the loop. progB ends
    // on two measures of E7 and melB on its seventh, D5, which leads back to Am in round 3.
    const char* progA = "Am | Dm | E7 | Am | F | Dm | E7 | Am";
    const char* progB = "C | G7 | G7 | C | F | Dm | E7 | E7";
    const char* melA = "E5h A5q | F5h D5q | G#4h B4q | A4h. | C5h F5q | A5q. G5e F5q | E5q D5q B4q | A4h.";
    const char* melB = "E5q G5q C6q | B5h G5q | F5q. E5e D5q | E5h. | A5q. G5e F5q | D5h F5q | E5q G#5q B5q | D5h.";

    double t = 0;
    auto intro = progression("Am | E7 | Am | E7", 3);
    comp(s, piano, t, intro, Comp::Waltz, 62, 70);
    drums(s, kit, t, 4, Drums::Waltz, 76, false, false);
    t = bassLine(s, tuba, t, intro, Bass::Waltz, 36, 90);

    for (int round = 0; round < 4; ++round) {
        bool bridge = round == 2;
        auto p = progression(bridge ? progB : progA, 3);
        const char* m = bridge ? melB : melA;
        expectBeat(melody(s, accordion, t, m, 92), t + 24, "bgm07 melody");
        // The rounds run A, A, B, A. The violin is silent in round 0, plays an octave below the
        // accordion in rounds 1 and 2, and in round 3 jumps to an octave above, louder at 84.
        if (round >= 1) melody(s, violin, t, m, round == 3 ? 84 : 64, round == 3 ? 12 : -12);
        comp(s, piano, t, p, Comp::Waltz, 62, 70);
        drums(s, kit, t, 8, Drums::Waltz, 78, round == 2, false);
        t = bassLine(s, tuba, t, p, Bass::Waltz, 36, 92);
    }
    melody(s, accordion, t, "[A4C5E5]q Rq [A3E4A4]q!", 96);
    melody(s, piano, t, "[A3C4E4]q Rq [A2A3]q", 90);
    melody(s, tuba, t, "A2q Rq A1q", 96);
    return s;
}

// bgm08: the ending and staff roll. A warm C major anthem that rises a tone for its last verse.
Song endingTheme() {
    Song s("The Promise (Ending)", 84, 4);
    int piano = s.addTrack("Piano", 0, Piano, 96, 64, 60);
    int violin = s.addTrack("Violins", 1, Strings, 90, 54, 80);
    int choir = s.addTrack("Choir", 2, Oohs, 70, 76, 90);
    int horn = s.addTrack("Horn", 3, Horn, 70, 40, 70);
    int bass = s.addTrack("Bass", 4, FingeredBass, 92, 64, 30);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 76, 64, 40);

    const char* progA = "C | G/B | Am | Am | F | C/E | Dm7 | G";
    const char* progB = "F | G | Em7 | Am | Dm7 | Em7 | F | G";
    const char* melA = "E5q. D5e C5q G4q | D5q. E5e D5h | C5q. B4e A4q E5q | E5h. Rq |"
                       "F5q. E5e F5q A5q | G5q. F5e E5q C5q | D5q. E5e F5q A5q | G5w";
    const char* melB = "A5q. G5e F5q C6q | B5q. A5e G5q D5q | G5q. F5e E5q B4q | C5q. D5e E5h |"
                       "F5q. E5e D5q A5q | G5q. F5e E5q B4q | C5q D5q F5q A5q | G5h. Rq";

    double t = 0;
    auto intro = progression("F | G", 4);
    comp(s, piano, t, intro, Comp::Arp8, 60, 70);
    t = bassLine(s, bass, t, intro, Bass::Long, 36, 70);

    auto a = progression(progA, 4);
    // The piano track carries both the tune and the arpeggios. The 12 lifts the tune an octave, so
    // its lowest note, G4, sounds as G5.
    expectBeat(melody(s, piano, t, melA, 92, 12), t + 32, "bgm08 A");
    comp(s, piano, t, a, Comp::Arp8, 60, 62);
    comp(s, violin, t, a, Comp::Pad, 64, 44);
    t = bassLine(s, bass, t, a, Bass::Long, 36, 76);

    auto b = progression(progB, 4);
    expectBeat(melody(s, violin, t, melB, 96), t + 32, "bgm08 B");
    comp(s, piano, t, b, Comp::Arp8, 60, 64);
    comp(s, choir, t, b, Comp::Pad, 60, 52);
    drums(s, kit, t, 8, Drums::Anthem, 78, true, true);
    t = bassLine(s, bass, t, b, Bass::Pop, 36, 86);

    // The last verse, a whole tone higher, everyone together.
    auto b2 = progression("F | G | Em7 | Am | Dm7 | Em7 | F G | C", 4, 2);
    // Written in C like melB; the rise is added when it is played. It parts from melB in the last
    // two measures, where it climbs over F and G to a held C6.
    const char* melLast = "A5q. G5e F5q C6q | B5q. A5e G5q D5q | G5q. F5e E5q B4q | C5q. D5e E5h |"
                          "F5q. E5e D5q A5q | G5q. F5e E5q B4q | C5q D5q F5q G5q | C6w";
    // The shift of 2 must match the one given to b2. The first note A5 sounds as B5, and the horn
    // at -10, which is 2 - 12, has B4 an octave below.
    expectBeat(melody(s, violin, t, melLast, 104, 2), t + 32, "bgm08 B'");
    melody(s, horn, t, melLast, 74, -10);
    comp(s, piano, t, b2, Comp::Arp8, 60, 68);
    comp(s, choir, t, b2, Comp::Pad, 62, 62);
    drums(s, kit, t, 7, Drums::Anthem, 84, true, false);
    t = bassLine(s, bass, t, b2, Bass::Pop, 36, 90);

    // The coda is written at its real pitch: D is C already raised by two, so no shift is passed
    // here or to the tune that follows.
    auto coda = progression("D", 4);
    comp(s, piano, t, coda, Comp::Strum, 62, 70);
    comp(s, choir, t, coda, Comp::Pad, 62, 50);
    // This line runs two measures while the coda's chords fill one, so the final D6 starts where
    // they end.
    melody(s, piano, t, "Rh A5q F#5q | D6w", 70);
    s.note(kit, t, 2, 49, 70);
    bassLine(s, bass, t, coda, Bass::Long, 36, 80);
    return s;
}

// bgm09: the logo jingle that becomes a sparkling, cheerful piece. C major.
Song sparkleTheme() {
    Song s("Sparkle (Logo)", 140, 4);
    int box = s.addTrack("Celesta", 0, Celesta, 100, 70, 70);
    int flute = s.addTrack("Flute", 1, Flute, 90, 50, 70);
    int brass = s.addTrack("Brass", 2, Brass, 96, 60, 70);
    int pizz = s.addTrack("Pizzicato", 3, Pizzicato, 90, 80, 50);
    int bass = s.addTrack("Bass", 4, FingeredBass, 96, 64, 30);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 86, 64, 40);
    int glock = s.addTrack("Glockenspiel", 5, Glockenspiel, 80, 90, 70);

    // The jingle: a run up and a bright chord, all within the first second and a half.
    melody(s, glock, 0, "C5s E5s G5s C6s E6s G6s C7q", 100);
    // Beat 2 is where the chord strikes, together with celesta, bass and drums. The glockenspiel
    // reaches its C7 at beat 1.5, after six sixteenths, and is still holding it. At 140 beats a
    // minute, beat 2 comes after about 0.86 seconds.
    melody(s, brass, 0, "Rh [C4E4G4C5]h!", 104);
    melody(s, box, 0, "Rh [E5G5C6E6]h", 96);
    s.note(bass, 2, 2, 36, 100);
    s.note(kit, 2, 2, 49, 100);
    s.note(kit, 2, 0.5, 36, 100);
    // The jingle ends at beat 4. Starting at 8 leaves one measure without new notes and keeps the
    // piece on a measure line.
    double t = 8;

    const char* progA = "C | F | G | C | Am | F | G7 | C";
    const char* melA = "G5e E5e G5e C6e B5q G5q | A5e F5e A5e C6e A5q F5q | G5e D5e G5e B5e D6q B5q | C6h. Rq |"
                       "E6e C6e A5e C6e E6q A5q | F5e A5e C6e F6e C6q A5q | D6e B5e G5e B5e F5q D5q | C6h. Rq";
    auto intro = progression("G7", 4);
    comp(s, pizz, t, intro, Comp::Offbeat, 64, 80);
    drums(s, kit, t, 1, Drums::March, 84, false, true);
    t = bassLine(s, bass, t, intro, Bass::Pop, 36, 92);
    for (int round = 0; round < 2; ++round) {
        auto a = progression(progA, 4);
        expectBeat(melody(s, box, t, melA, 94), t + 32, "bgm09 A");
        if (round == 1) melody(s, flute, t, melA, 80, -12);
        if (round == 1) melody(s, glock, t, melA, 62);
        comp(s, pizz, t, a, Comp::Offbeat, 64, 80);
        drums(s, kit, t, 8, Drums::March, 86, true, round == 0);
        t = bassLine(s, bass, t, a, Bass::Pop, 36, 94);
    }
    melody(s, glock, t, "G5s C6s E6s G6s C7h.", 96);
    melody(s, brass, t, "[C4E4G4C5]w", 96);
    s.note(kit, t, 2, 49, 96);
    bassLine(s, bass, t, progression("C", 4), Bass::Long, 36, 96);
    return s;
}

// bgm10: Morvane, the butterfly. E minor, ethereal; celesta, choir, harp, halo pad.
Song morvaneTheme() {
    Song s("Morvane", 66, 4);
    int celesta = s.addTrack("Celesta", 0, Celesta, 104, 70, 100);
    int choir = s.addTrack("Choir", 1, Choir, 78, 50, 110);
    int harp = s.addTrack("Harp", 2, Harp, 88, 84, 100);
    int pad = s.addTrack("Halo Pad", 3, HaloPad, 70, 64, 110);
    int bass = s.addTrack("Bass", 4, FretlessBass, 82, 64, 50);
    int kit = s.addTrack("Drums", kDrumChannel, 0, 66, 64, 90);
    int vibes = s.addTrack("Vibraphone", 5, Vibraphone, 70, 30, 100);

    const char* progA = "Em | Cmaj7 | Am7 | B | Em | Cmaj7 | Am7 | B";
    const char* progB = "C | D | Bm | Em | C | D | Em | B7";
    // D#5 and D#6 lie outside plain E minor; they are the third of the B chord and lead back to E.
    const char* melA = "E5q G5q B5h | C6q. B5e G5h | A5q. G5e E5h | F#5h D#5h |"
                       "E5q G5q B5q E6q | D6q. C6e B5h | A5q. B5e C6q E6q | D#6h B5h";
    const char* melB = "G5h. E5q | F#5h. A5q | F#5q. E5e D5h | E5w | G5q. A5e B5h | A5q. F#5e D6h | E6q. D6e B5h | D#6w";

    double t = 0;
    auto intro = progression("Em | Cmaj7", 4);
    comp(s, harp, t, intro, Comp::Arp8, 64, 66);
    comp(s, pad, t, intro, Comp::Pad, 60, 56);
    drums(s, kit, t, 2, Drums::Ethereal, 70, false, false);
    t = bassLine(s, bass, t, intro, Bass::Long, 36, 66);

    auto a = progression(progA, 4);
    expectBeat(melody(s, celesta, t, melA, 92), t + 32, "bgm10 A");
    comp(s, harp, t, a, Comp::Arp8, 64, 64);
    comp(s, pad, t, a, Comp::Pad, 60, 54);
    drums(s, kit, t, 8, Drums::Ethereal, 72, false, false);
    t = bassLine(s, bass, t, a, Bass::Long, 36, 72);

    auto b = progression(progB, 4);
    expectBeat(melody(s, choir, t, melB, 84), t + 32, "bgm10 B");
    melody(s, vibes, t, melB, 60, 12);
    comp(s, harp, t, b, Comp::Arp8, 64, 68);
    comp(s, pad, t, b, Comp::Pad, 60, 60);
    drums(s, kit, t, 8, Drums::Ethereal, 76, true, false);
    t = bassLine(s, bass, t, b, Bass::Half, 36, 76);

    auto end = progression("Em | Em", 4);
    // The tune falls through the E minor chord, E6 B5 G5 E5. The choir below holds the bare fifth
    // E4 and B4, carried over the bar line by "-w".
    melody(s, celesta, t, "E6w | Rq B5q G5q E5q", 88);
    comp(s, harp, t, end, Comp::Arp8, 64, 56);
    comp(s, pad, t, end, Comp::Pad, 60, 50);
    melody(s, choir, t, "[E4B4]w | -w", 56);
    bassLine(s, bass, t, end, Bass::Long, 36, 64);
    return s;
}

}  // namespace

std::vector<Piece> composeAll() {
    std::vector<Piece> out;
    // add() takes the Song by value, writes its bytes once and then reads the length in seconds
    // from the same object. The container changes the bytes alone; file and seconds are filled
    // alike in both cases.
    auto add = [&out](const char* file, Song song, bool rmid) {
        std::vector<uint8_t> bytes = song.smf();
        out.push_back({file, rmid ? wrapRmid(bytes) : bytes, song.lengthSeconds()});
    };
    // The order of these calls is the order of the returned vector. The file names end alike
    // whatever the container, so a reader has to look at the first bytes to tell: MThd for a plain
    // MIDI file, RIFF for the wrapped one.
    add("bgm01.hmx", openingTheme(), false);
    add("bgm02.hmx", schoolDays(), false);
    add("bgm03.hmx", doctorTheme(), false);
    add("bgm04.hmx", forestTheme(), false);
    add("bgm05.hmx", tensionTheme(), false);
    add("bgm06.hmx", riversideTheme(), false);
    // The cinema waltz comes in a RIFF container, as some sequencer files of the time did.
    add("bgm07.hmx", cinemaWaltz(), true);
    add("bgm08.hmx", endingTheme(), false);
    add("bgm09.hmx", sparkleTheme(), false);
    add("bgm10.hmx", morvaneTheme(), false);
    return out;
}

}  // namespace demo
