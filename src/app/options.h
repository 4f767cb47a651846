#pragma once
// The command line: all optional, with defaults that behave exactly as the original program.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {

struct Options {
    std::string gameDir;     // --game: program folder and current directory in one
    int scale = 0;           // --scale: 0 picks the largest whole factor that fits the screen
    std::string soundfont;   // --soundfont
    bool mute = false;       // --mute
    int musicVolume = -1;    // --music-volume 0 ... 100; -1: not given (100)
    int soundVolume = -1;    // --sound-volume 0 ... 100; -1: not given (100)
    bool fullscreen = false; // from the settings file only
    bool headless = false;   // --headless
    std::string runFile;     // --run (with --headless); "-" is standard input
    std::string audioOut;    // --audio-out (with --headless)
    std::string start;       // --start LABEL or record number: skip the opening, begin there
    std::vector<std::pair<int, bool>> runFlags;  // --flags N=on|off,...: for this run only, never saved
    bool watch = false;      // --watch: read the text script again whenever it is saved
    std::string textHook;    // --text-hook stdout|clipboard|FILE: every shown text passed on
    bool textHookPlain = false;  // --text-hook-format plain: the bare text instead of JSON lines
    // --translation FILE.po|FILE.mo|none; empty: translations/LANG.po of the game folder for the locale, if any.
    std::string translation;
    // The settings file's translation = LANG: translations/LANG.po of the game folder, in place of the locale's.
    std::string translationLanguage;
    // --timer-clock MS|exact: the length of the clock tick the timers fire on, in microseconds; 0 for exact
    // intervals; -1 for the host's own (the original system's 15.625 ms in the window, exact when headless).
    int timerClockMicros = -1;
    bool help = false;
    bool version = false;
};

// Parses argv; on a bad command line returns nullopt and sets error to a message for the user.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

// A volume: a whole number from 0 to 100.
std::optional<int> parseVolume(std::string_view text);
// The volume a setting stands for (not given: 100).
inline int volumeOf(int setting) { return setting < 0 ? 100 : setting; }

// "exact" (0) or a tick length in milliseconds from 1 to 1000, with at most three decimals ("15.625").
std::optional<int> parseTimerClock(std::string_view text);
inline constexpr int kWindowTimerClockMicros = 15625;

}  // namespace morvane
