#include "app/options.h"

#include <cstdlib>
#include <string_view>

namespace morvane {

const char* usageText() {
    return "usage: morvane [options]\n"
           "Plays the story game in the program folder (or the folder given with --game).\n"
           "\n"
           "  --game DIR        play the game in DIR (its program folder and current directory)\n"
           "  --scale N         draw every game pixel as N x N screen pixels (default: as large as fits)\n"
           "  --soundfont FILE  the General MIDI soundfont for the music\n"
           "  --mute            no sound\n"
           "  --headless --run FILE\n"
           "                    play without a window, obeying the commands in FILE (- for standard input)\n"
           "  --audio-out FILE  with --headless: write the sound of the run as a wave file\n"
           "  --help            this text\n"
           "  --version         the program's version\n"
           "\n"
           "Mouse click, Enter or Space: go on.  Esc: whole text at once / typed text.  Alt+Enter: full screen.\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--headless") {
            o.headless = true;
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
                if (!*v || *end || n < 1 || n > 16) {
                    error = "--scale needs a whole number from 1 to 16, not \"" + std::string(v) + "\"";
                    return std::nullopt;
                }
                o.scale = int(n);
            }
        } else {
            error = "unknown option \"" + std::string(arg) + "\"";
            return std::nullopt;
        }
    }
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
