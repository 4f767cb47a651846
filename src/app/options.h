#pragma once
// The command line: all optional, with defaults that behave exactly as the original program.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvane {

struct Options {
    std::string gameDir;     // --game: program folder and current directory in one
    int scale = 0;           // --scale: 0 picks the largest whole factor that fits the screen
    std::string soundfont;   // --soundfont
    bool mute = false;       // --mute
    bool fullscreen = false; // from the settings file only
    bool headless = false;   // --headless
    std::string runFile;     // --run (with --headless); "-" is standard input
    std::string audioOut;    // --audio-out (with --headless)
    std::string start;       // --start LABEL or record number: skip the opening, begin there
    std::vector<std::pair<int, bool>> runFlags;  // --flags N=on|off,...: for this run only, never saved
    bool watch = false;      // --watch: read the text script again whenever it is saved
    std::string textHook;    // --text-hook stdout|clipboard|FILE: every shown text passed on
    bool textHookPlain = false;  // --text-hook-format plain: the bare text instead of JSON lines
    bool help = false;
    bool version = false;
};

// Parses argv; on a bad command line returns nullopt and sets error to a message for the user.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace morvane
