// morvane-scn: the scenario tools for authors. compile, decompile, dump, flags and check; for translators
// po-extract and po-check.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/adapter_set.h"
#include "platform/diagnostics.h"
#include "tools/scn_new.h"
#include "tools/scn_story.h"
#include "tools/scn_tools.h"
#include "tools/scn_translation.h"

namespace {

// Turns one command line into one call of a command function in scn and hands its result back as
// the exit status. main takes the first argument as the command, and the branch for it checks the
// remaining arguments before anything else happens. Arguments that do not fit go through usage,
// whose 2 is the status for wrong usage, so no command starts with half-understood options. The
// diagnostic name and the charset codec are set up first, ahead of any branch.
const char* kUsage =
    "usage: morvane-scn COMMAND ...\n"
    "  compile SCRIPT -o FILE.SCN [--input-encoding utf-8|cp932] [--force]\n"
    "                                 compile a text script into the scenario file after checking it; an\n"
    "                                 error writes nothing unless --force (UTF-8 is detected by default)\n"
    "  decompile FILE.SCN [-o SCRIPT] write the text script of a scenario file (standard output by default)\n"
    "  dump FILE.SCN                  the scene table as JSON lines\n"
    "  dump --script SCRIPT           the same for a text script\n"
    "  flags FILE.SAV                 list the flags 10 ... 255 that are not 0\n"
    "  flags FILE.SAV set N on|off    change one flag (10 ... 255)\n"
    "  check GAME_DIR                 lint a game folder before release\n"
    "  new DIR                        make DIR a new game to start from: a three-record script and a\n"
    "                                 placeholder for every picture, music and sound the player names\n"
    "  endings GAME_DIR [--fresh] [--json]\n"
    "                                 every end marker the story can reach, with the fewest choices to it\n"
    "  graph GAME_DIR [-o FILE.dot|FILE.svg]\n"
    "                                 the story as a graph (DOT; SVG through Graphviz's dot)\n"
    "  po-extract GAME_DIR [-o FILE.pot]\n"
    "                                 the gettext template of every text the game shows (standard output\n"
    "                                 by default)\n"
    "  po-check GAME_DIR FILE.po [--migrate]\n"
    "                                 a translation's syntax errors, entries not in the game, untranslated\n"
    "                                 and fuzzy entries, and texts that overflow the text window; --migrate\n"
    "                                 rewrites contexts of record numbers (made before) into today's\n"
    "exit status: 0 fine, 1 an error was found or a file could not be used, 2 wrong usage\n";

// Returns 2 so that a caller can write return usage(...) and leave main in one statement. The text
// goes to standard error, which keeps it out of a script or dump redirected from standard output.
int usage(const std::string& problem) {
    if (!problem.empty()) platform::diagnostic(problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// The arguments of a command that takes GAME_DIR [-o FILE]; what is wrong with them, else empty.
std::string dirAndOutput(const std::string& command, const std::vector<std::string>& args, std::string& dir,
                         std::string& output) {
    // The options may come in any order. A second -o replaces the first, while a second folder is
    // refused because dir is already filled.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            // Tested before ++i below, so that a trailing -o does not read past the end of args.
            if (i + 1 >= args.size()) return "-o needs a file name";
            output = args[++i];
        } else if (dir.empty() && !args[i].empty() && args[i][0] != '-') {
            dir = args[i];
        } else {
            return "unexpected argument \"" + args[i] + "\" for " + command;
        }
    }
    return dir.empty() ? command + " takes a GAME_DIR" : "";
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the argument checks because usage can already send a diagnostic.
    platform::setDiagnosticName("morvane-scn");
    morvane::installCharsetCodec();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("no command given");
    // A copy, not a reference: the erase below moves the next argument into this place.
    const std::string command = args[0];
    args.erase(args.begin());
    // Help that was asked for goes to standard output with status 0; the same text after a mistake
    // goes to standard error with status 2.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }

    if (command == "compile" || command == "decompile") {
        std::string input, output;
        scn::ScriptEncoding encoding = scn::ScriptEncoding::Detect;
        bool force = false;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "-o") {
                if (i + 1 >= args.size()) return usage("-o needs a file name");
                output = args[++i];
            } else if (command == "compile" && args[i] == "--force") {
                force = true;
            } else if (command == "compile" && args[i] == "--input-encoding") {
                if (i + 1 >= args.size()) return usage("--input-encoding needs utf-8 or cp932");
                std::string e = args[++i];
                // The cast matters because tolower is undefined for a negative char. Only the copy
                // is lowered: "UTF-8" matches as "utf-8", while the message below quotes the
                // argument as typed.
                for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
                if (e == "utf-8" || e == "utf8") encoding = scn::ScriptEncoding::Utf8;
                else if (e == "cp932" || e == "shift_jis" || e == "sjis") encoding = scn::ScriptEncoding::Cp932;
                else return usage("--input-encoding takes utf-8 or cp932, not \"" + args[i] + "\"");
            } else if (input.empty() && (args[i].empty() || args[i][0] != '-' || args[i] == "-")) {
                // A lone "-" is let through as an input although other words with a leading dash
                // are refused. An empty argument also gets here, but it leaves input empty and is
                // caught after the loop.
                input = args[i];
            } else {
                return usage("unexpected argument \"" + args[i] + "\" for " + command);
            }
        }
        if (input.empty()) return usage(command + " needs an input file");
        if (command == "compile") {
            if (output.empty()) return usage("compile needs -o FILE.SCN");
            return scn::compileCommand(input, output, encoding, force);
        }
        return scn::decompileCommand(input, output);
    }
    if (command == "dump") {
        // "dump --script" without a file is kept from being taken as a file name and falls through
        // to the usage message.
        if (args.size() == 1 && args[0] != "--script") return scn::dumpCommand(args[0], false);
        if (args.size() == 2 && args[0] == "--script") return scn::dumpCommand(args[1], true);
        return usage("dump takes FILE.SCN or --script SCRIPT");
    }
    if (command == "flags") {
        if (args.size() == 1) return scn::flagsCommand(args[0]);
        if (args.size() == 4 && args[1] == "set") {
            char* end = nullptr;
            long n = std::strtol(args[2].c_str(), &end, 10);
            // *end catches trailing characters, as in "12x". The empty text needs its own test,
            // since strtol then leaves end on the closing zero. A number too large for long comes
            // back as LONG_MAX and fails the upper bound, so the cast to int below loses nothing.
            if (args[2].empty() || *end != '\0' || n < 10 || n > 255)
                return usage("the flag number must be 10 ... 255 (0 ... 9 are never saved), not \"" + args[2] + "\"");
            if (args[3] != "on" && args[3] != "off") return usage("a flag is set on or off, not \"" + args[3] + "\"");
            return scn::flagsSetCommand(args[0], int(n), args[3] == "on");
        }
        return usage("flags takes FILE.SAV, or FILE.SAV set N on|off");
    }
    if (command == "check") {
        if (args.size() != 1) return usage("check takes one GAME_DIR");
        return scn::checkCommand(args[0]);
    }
    if (command == "new") {
        // Refusing a leading dash keeps "new --help" from making a folder of that name.
        if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return usage("new takes one DIR");
        return scn::newCommand(args[0]);
    }
    if (command == "endings") {
        scn::EndingsOptions options;
        std::string dir;
        for (const std::string& a : args) {
            if (a == "--fresh") options.fresh = true;
            else if (a == "--json") options.json = true;
            else if (dir.empty() && !a.empty() && a[0] != '-') dir = a;
            else return usage("unexpected argument \"" + a + "\" for endings");
        }
        if (dir.empty()) return usage("endings takes a GAME_DIR");
        return scn::endingsCommand(dir, options);
    }
    if (command == "graph" || command == "po-extract") {
        std::string dir, output;
        // An empty string means the arguments were fine; dir and output are filled by then.
        if (std::string problem = dirAndOutput(command, args, dir, output); !problem.empty()) return usage(problem);
        return command == "graph" ? scn::graphCommand(dir, output) : scn::poExtractCommand(dir, output);
    }
    if (command == "po-check") {
        // --migrate counts only as the third argument; in another place it makes the test below
        // fail, or is taken as a name when there are just two arguments.
        const bool migrate = args.size() == 3 && args[2] == "--migrate";
        if (args.size() != 2 && !migrate) return usage("po-check takes GAME_DIR and FILE.po [--migrate]");
        return scn::poCheckCommand(args[0], args[1], migrate);
    }
    return usage("unknown command \"" + command + "\"");
}
