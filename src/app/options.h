#pragma once
// The player's options: one table (option_table.cpp) from which the command line, the settings file and
// --help are read and written. Every value is unset until the command line or the file sets it; the command
// line wins over the file either way, and unset means the original program's behaviour.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/gamepad.h"

namespace morvane {

// --scale fit: the largest size of the game's shape, whole factor or not.
inline constexpr int kScaleFit = -1;

struct Options {
    // --game DIR, or DIR|FILE without an option; the settings file's game when neither is given.
    std::optional<std::string> game;
    bool gameMayBeFile = false;               // given without --game: a file stands for its folder
    std::optional<int> scale;                 // 0: auto, the largest whole factor that fits the screen; kScaleFit
    std::optional<std::string> filter;        // sharp, nearest or smooth: of a fit that is no whole factor
    std::optional<bool> fullscreen;
    std::optional<std::string> soundfont;
    std::optional<bool> mute;
    std::optional<int> musicVolume;           // 0 ... 100; unset: 100
    std::optional<int> soundVolume;
    std::optional<bool> headless;
    std::optional<std::string> runFile;       // "-" is standard input
    std::optional<std::string> audioOut;
    std::optional<std::string> start;         // a label or a record number: skip the opening, begin there
    std::optional<bool> continuePlace;        // --continue: skip the opening and show the place left at the last exit
    std::vector<std::pair<int, bool>> runFlags;  // --flags N=on|off,...: for this run only, never saved
    std::optional<bool> watch;
    // Each target once, as often as given: stdout, clipboard, ws, ws://ADDRESS:PORT, none (no more) or a file.
    std::optional<std::vector<std::string>> textHook;
    std::optional<bool> textHookPlain;        // --text-hook-format plain: the bare text instead of JSON lines
    std::optional<bool> textHookOriginal;     // --text-hook-text original: the bare forms carry the original
    std::optional<std::string> translation;   // none, a language (translations/LANG.po of the game) or a file
    std::optional<bool> backlogOriginal;      // the backlog shows a translated entry's original under it; unset: yes
    std::optional<bool> speak;                // read every shown text aloud (V switches it while playing)
    std::optional<std::string> speakCommand;  // a program reading the lines on its standard input
    std::optional<std::string> speakVoice;    // speech-dispatcher's voice type: male1 ... child_female
    std::optional<int> speakRate;             // -100 ... 100, speech-dispatcher's own scale
    std::optional<int> speakPitch;            // -100 ... 100
    std::optional<int> speakVolume;           // 0 ... 100
    // The length of the clock tick the timers fire on, in microseconds; 0 for exact intervals; unset for the
    // host's own (the original system's 15.625 ms in the window, exact when headless).
    std::optional<int> timerClockMicros;
    std::optional<platform::PadBindings> padButtons;  // the defaults changed by --pad-buttons lists
    std::optional<std::string> skip;          // read (the default) or all: what skip passes over
    std::optional<std::string> autoDelay;     // BASE+PER milliseconds: how long auto-forward leaves a line
    std::optional<bool> help;
    std::optional<bool> version;

    bool operator==(const Options&) const = default;
};

// One option. A switch (no value) has its other half where the settings file can set it, so that the
// command line can undo the file.
struct OptionRow {
    std::string_view name;      // --NAME on the command line; the key in the settings file when inFile
    std::string_view negation;  // a switch's other half: --NEGATION sets it false
    bool inFile;
    std::string_view value;     // the value as --help names it ("N", "FILE"); empty for a switch
    std::string_view rule;      // what a value must be, said in every message about it
    std::string_view help;      // --help's words; a new line goes on below
    bool (*set)(Options&, std::string_view value);  // false: the value breaks the rule
    void (*fill)(Options& into, const Options& from);  // into's value, when unset, is from's
};

std::span<const OptionRow> optionTable();
const OptionRow* findOption(std::string_view name);

// What one value breaks, as every message about it says it: `who` is --NAME or the settings key.
std::string ruleMessage(const OptionRow& row, std::string_view who, std::string_view value);

// Parses argv; on a bad command line returns nullopt and sets error to a message for the user.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
// Every value of `from` that `into` leaves unset.
void fillUnset(Options& into, const Options& from);
std::string usageText();

// A volume: a whole number from 0 to 100.
std::optional<int> parseVolume(std::string_view text);
// The volume a setting stands for (not given: 100).
inline int volumeOf(std::optional<int> setting) { return setting.value_or(100); }

// "exact" (0) or a tick length in milliseconds from 1 to 1000, with at most three decimals ("15.625").
std::optional<int> parseTimerClock(std::string_view text);
inline constexpr int kWindowTimerClockMicros = 15625;

// A locale name as gettext spells one (en, pt_BR, sr@latin): a translation picked from the game's folder.
bool isLanguageName(std::string_view text);

}  // namespace morvane
