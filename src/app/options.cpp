/*
 * Turns argv into an Options value or a single error message for the user, and holds the usage
 * text. parseOptions walks the arguments once from left to right, hands volumes and timer ticks to
 * the two small parsers above it, and checks combinations of options only after the last argument.
 * A field that no argument touches keeps its default from the struct; some defaults, such as -1
 * for a volume, mean "not given", so the small parsers must not return them for real input.
 * Nothing here prints or opens a file.
 */
#include "app/options.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace morvane {

// One string literal joined from its lines, so the pointer stays valid for the whole run and the
// caller frees nothing. main writes it to stdout for --help and to stderr after a bad command
// line. The ranges and defaults in it are typed by hand: 15.625, for instance, repeats
// kWindowTimerClockMicros, so a change there or to a check below has to be made here too.
const char* usageText() {
    return "usage: morvane [options]\n"
           "Plays the story game in the folder given with --game; else in the current folder or the program's\n"
           "folder when it holds 3RD.SCN; else the bundled demo. Settings: ~/.config/morvane/morvane.conf.\n"
           "\n"
           "  --game DIR        play the game in DIR (its program folder and current directory)\n"
           "  --scale N         draw every game pixel as N x N screen pixels (default: as large as fits)\n"
           "  --soundfont FILE  the General MIDI soundfont for the music\n"
           "  --mute            no sound\n"
           "  --music-volume N  the music's volume, 0 (silent) to 100 (the default)\n"
           "  --sound-volume N  the sound effects' volume, 0 (silent) to 100 (the default)\n"
           "  --headless --run FILE\n"
           "                    play without a window, obeying the commands in FILE (- for standard input)\n"
           "  --audio-out FILE  with --headless: write the sound of the run as a wave file\n"
           "  --start LABEL|N   skip the opening and begin at the record after the label LABEL, or at record N\n"
           "  --flags N=on|off,...\n"
           "                    set flags for this run only (the flag file keeps its own values)\n"
           "  --watch           when the game folder's 3rd.scn is saved, read it again and play the record on\n"
           "                    screen again from it\n"
           "  --text-hook stdout|clipboard|FILE\n"
           "                    pass every text the game shows on as it appears (FILE is appended to)\n"
           "  --text-hook-format json|plain\n"
           "                    one JSON object a line (the default) or the bare text\n"
           "  --translation FILE.po|FILE.mo|none\n"
           "                    show the game's text as translated in FILE (default: translations/LANG.po\n"
           "                    of the game folder for the locale, LANG as gettext picks it); none: the original\n"
           "  --timer-clock MS|exact\n"
           "                    the timers fire on the ticks of a clock MS milliseconds long, at least 10 ms\n"
           "                    apart, as on the game's home system (default 15.625); exact: at the game's own\n"
           "                    intervals (the default with --headless)\n"
           "  --help            this text\n"
           "  --version         the program's version\n"
           "\n"
           "Mouse click, Enter or Space: go on.  Esc: whole text at once / typed text.  Alt+Enter: full screen.\n"
           "While choices show: 1, 2 or 3 chooses; Up and Down light a choice, Enter takes the lit one.\n"
           "F12 or Alt+S: a screenshot (PNG) in the pictures folder's Morvane folder.\n";
}

// Works on the digits alone, without floating point, so "15.625" gives exactly 15625 microseconds.
// The result 0 is kept for "exact"; a number can't produce it, since the smallest tick accepted is
// 1000.
std::optional<int> parseTimerClock(std::string_view text) {
    if (text == "exact") return 0;
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // all_of is true for an empty range, so empty parts need their own tests: ".5" fails on the
    // whole part and "5." on the missing decimals. The length limits keep the sum below at 9999999
    // or less, which fits a long.
    if (whole.empty() || whole.size() > 4 || !digits(whole) || fraction.size() > 3 || !digits(fraction) ||
        (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    long micros = 0;
    for (char c : whole) micros = micros * 10 + (c - '0');
    // Always takes three decimal places, filling absent ones with zeros: "15.6" becomes 15, 156,
    // 1560, 15600.
    for (size_t k = 0; k < 3; ++k) micros = micros * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
    // The range is checked on the finished sum, so "1000" passes while "1000.001" and "0.999" do
    // not.
    if (micros < 1000 || micros > 1000000) return std::nullopt;
    return int(micros);
}

// Takes digits only, so a sign or a space is refused and the result can't be the -1 that marks a
// volume as not given. Leading zeros are allowed within the three characters: "007" is 7.
std::optional<int> parseVolume(std::string_view text) {
    // With at most three digits n can't pass 999, so the loop needs no overflow test.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > 100) return std::nullopt;
    return n;
}

// Each return of nullopt has set error first; on success error is left as it came. A repeated
// option replaces its earlier value, except --flags, whose entries add up.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Steps i past the value, so the loop doesn't read it as an option. The next argument is
        // taken whatever it looks like: "--game --mute" names a folder "--mute". arg was read
        // before the step and still holds the option's name afterwards.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so an error elsewhere on the line still wins over the
            // help text.
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--watch") {
            o.watch = true;
        } else if (arg == "--music-volume" || arg == "--sound-volume") {
            const char* v = value(argv[i]);
            if (!v) return std::nullopt;
            const auto volume = parseVolume(v);
            if (!volume) {
                error = std::string(arg) + " needs a whole number from 0 to 100, not \"" + v + "\"";
                return std::nullopt;
            }
            (arg == "--music-volume" ? o.musicVolume : o.soundVolume) = *volume;
        } else if (arg == "--start" || arg == "--flags") {
            const char* v = value(argv[i]);
            if (!v) return std::nullopt;
            if (arg == "--start") {
                o.start = v;
                if (o.start.empty()) {
                    error = "--start needs a label or a record number";
                    return std::nullopt;
                }
                // The rest of this branch handles the value of --flags only.
                continue;
            }
            // N=on|off, separated by commas.
            std::string_view list = v;
            // For "12=on,7=off" the first pass takes "12=on" and leaves "7=off"; the second leaves
            // nothing. An empty value sets no flags and a closing comma is accepted, but an empty
            // item between two commas is an error.
            while (!list.empty()) {
                const size_t comma = list.find(',');
                const std::string item(list.substr(0, comma));
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
                const size_t eq = item.find('=');
                char* end = nullptr;
                // An item without "=" gets -1, which the range test below refuses before it
                // reaches the pointer comparison, where eq would be no valid offset.
                const long n = eq == std::string::npos ? -1 : std::strtol(item.c_str(), &end, 10);
                const std::string state = eq == std::string::npos ? "" : item.substr(eq + 1);
                // The number must end right at the "=", which refuses "1x=on". The test for eq ==
                // 0 is needed because strtol reads "=on" as 0 with end at the start, which would
                // pass for flag 0. A number too large for long comes back as LONG_MAX and fails
                // the upper limit.
                if (eq == 0 || n < 0 || n > 255 || end != item.c_str() + eq || (state != "on" && state != "off")) {
                    error = "--flags takes N=on or N=off (N from 0 to 255), separated by commas, not \"" + item + "\"";
                    return std::nullopt;
                }
                o.runFlags.emplace_back(int(n), state == "on");
            }
        } else if (arg == "--text-hook" || arg == "--text-hook-format") {
            const char* v = value(argv[i]);
            if (!v) return std::nullopt;
            const std::string_view given = v;
            if (arg == "--text-hook" && given.empty()) {
                error = "--text-hook needs stdout, clipboard or a file";
                return std::nullopt;
            }
            if (arg == "--text-hook-format" && given != "json" && given != "plain") {
                error = "--text-hook-format is json or plain, not \"" + std::string(given) + "\"";
                return std::nullopt;
            }
            if (arg == "--text-hook") o.textHook = v;
            else o.textHookPlain = given == "plain";
        } else if (arg == "--timer-clock") {
            const char* v = value(argv[i]);
            if (!v) return std::nullopt;
            const auto micros = parseTimerClock(v);
            if (!micros) {
                error = "--timer-clock is exact or a tick in milliseconds from 1 to 1000 (such as 15.625), not \"" +
                        std::string(v) + "\"";
                return std::nullopt;
            }
            o.timerClockMicros = *micros;
        } else if (arg == "--game" || arg == "--soundfont" || arg == "--run" || arg == "--audio-out" ||
                   arg == "--scale") {
            const char* v = value(argv[i]);
            if (!v) return std::nullopt;
            if (arg == "--game") o.gameDir = v;
            else if (arg == "--soundfont") o.soundfont = v;
            else if (arg == "--run") o.runFile = v;
            else if (arg == "--audio-out") o.audioOut = v;
            else {
                char* end = nullptr;
                long n = std::strtol(v, &end, 10);
                // *end refuses trailing characters such as "2x". The limits also catch strtol's
                // clamped result for huge numbers, so the cast to int loses nothing.
                if (!*v || *end || n < 1 || n > 16) {
                    error = "--scale needs a whole number from 1 to 16, not \"" + std::string(v) + "\"";
                    return std::nullopt;
                }
                o.scale = int(n);
            }
        } else if (arg == "--translation") {
            const char* v = value(argv[i]);
            if (!v) return std::nullopt;
            o.translation = v;
            if (o.translation.empty()) {
                error = "--translation needs a .po or .mo file, or none";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + std::string(arg) + "\"";
            return std::nullopt;
        }
    }
    // These checks wait until the loop is done so that the order of options doesn't matter: "--run
    // FILE --headless" is as good as the reverse. They look at the stored strings, so an empty
    // value counts as not given.
    if (!o.runFile.empty() && !o.headless) {
        error = "--run needs --headless";
        return std::nullopt;
    }
    if (o.headless && o.runFile.empty()) {
        error = "--headless needs --run FILE";
        return std::nullopt;
    }
    if (!o.audioOut.empty() && !o.headless) {
        error = "--audio-out needs --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace morvane
