/*
 * Turns the command line into Options and writes the --help text, both driven by the rows of the
 * option table, so the parser names no option's value format itself. Each argument is matched to a
 * row by name or negation, and the row's setter stores the value or refuses it. Rules that join
 * several options are checked only after the last argument, so their order does not matter. Values
 * from another source can then be merged in for the fields still unset. The small number parsers
 * serve the table's setters.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>

#include "app/key_bindings.h"

namespace morvane {

namespace {

// The heading --help gives an option: its name and value, or a switch and its other half.
std::string heading(const OptionRow& row) {
    std::string text = "--" + std::string(row.name);
    if (!row.value.empty()) text += " " + std::string(row.value);
    if (!row.negation.empty()) text += ", --" + std::string(row.negation);
    return text;
}

// Lines of `text` after a heading `width` columns wide, each further line under the first.
void appendColumn(std::string& out, std::string head, std::string_view text, size_t width) {
    out += head;
    // At least one blank must separate heading and text, or the text starts on the next line. With
    // width 20, "* --scale auto|fit|N" is 20 long and breaks; 19 would still fit.
    if (head.size() + 1 > width) out += "\n" + std::string(width, ' ');
    else out += std::string(width - head.size(), ' ');
    for (char c : text) out += c == '\n' ? "\n" + std::string(width, ' ') : std::string(1, c);
    out += '\n';
}

}  // namespace

// Null when no row has the name. An empty name finds none either, which parseOptions relies on for
// arguments such as "-x".
const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : optionTable())
        if (row.name == name) return &row;
    return nullptr;
}

// Reads, for example: --scale is auto, fit or a whole number from 1 to 16, not "20".
std::string ruleMessage(const OptionRow& row, std::string_view who, std::string_view value) {
    return std::string(who) + " is " + std::string(row.rule) + ", not \"" + std::string(value) + "\"";
}

void fillUnset(Options& into, const Options& from) {
    for (const OptionRow& row : optionTable()) row.fill(into, from);
}

std::string usageText() {
    std::string text =
        "usage: morvane [options] [DIR|FILE]\n"
        "Plays the story game in DIR, or in the folder of FILE, as --game DIR does; else the settings' game; else\n"
        "the game in the current folder or the program's folder when it holds 3RD.SCN; else the bundled demo.\n"
        "Settings: ~/.config/morvane/morvane.conf, a line key = value for each option marked * (the key is the\n"
        "option's name; a switch is true or false there). The command line wins over them.\n"
        "\n";
    for (const OptionRow& row : optionTable())
        appendColumn(text, (row.inFile ? "* " : "  ") + heading(row), row.help, 20);
    text += "\nKeys:\n";
    for (const KeyBinding& key : keyBindings()) appendColumn(text, "  " + std::string(key.keys), key.action, 25);
    return text;
}

// Gives microseconds, with 0 for "exact"; the range below starts at 1000, so no tick is mistaken
// for it.
std::optional<int> parseTimerClock(std::string_view text) {
    if (text == "exact") return 0;
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // The length limits keep the result under ten million, so the sums below cannot overflow. ".5"
    // and "15." are both refused.
    if (whole.empty() || whole.size() > 4 || !digits(whole) || fraction.size() > 3 || !digits(fraction) ||
        (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    long micros = 0;
    for (char c : whole) micros = micros * 10 + (c - '0');
    // Takes three places always, filling with zeros: "15.6" becomes 15600 and "15" becomes 15000.
    for (size_t k = 0; k < 3; ++k) micros = micros * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
    if (micros < 1000 || micros > 1000000) return std::nullopt;
    return int(micros);
}

std::optional<int> parseVolume(std::string_view text) {
    // Three digits at most keep n below 1000. Leading zeros pass, so "007" is 7.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > 100) return std::nullopt;
    return n;
}

// Tells a language from a file name by its form alone: "pt_BR" passes, while the dot in "en.po"
// makes it a path. "none" fails too, with four small letters, so main tests for it separately.
bool isLanguageName(std::string_view v) {
    size_t i = 0;
    while (i < v.size() && std::islower(static_cast<unsigned char>(v[i]))) ++i;
    if (i < 2 || i > 3) return false;
    for (; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (!std::isalnum(c) && c != '_' && c != '@') return false;
    }
    return true;
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    std::optional<std::string> positional;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
            continue;
        }
        // After "--" even a name that begins with a dash is the game. A lone "-" counts as one
        // too.
        if (optionsEnd || arg == "-" || !arg.starts_with('-')) {
            if (positional) {
                error = "one game is played, not both \"" + *positional + "\" and \"" + std::string(arg) + "\"";
                return std::nullopt;
            }
            positional = std::string(arg);
            continue;
        }
        // Any other argument with a single dash gets an empty name and ends as an unknown option.
        const std::string_view name = arg == "-h" ? "help" : arg.starts_with("--") ? arg.substr(2) : "";
        if (const OptionRow* row = findOption(name)) {
            // A switch does not look at the next argument: in "--mute false" the "false" is read
            // as the game.
            if (row->value.empty()) {
                row->set(o, "true");
                continue;
            }
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            // The value is taken whatever it looks like, so "--speak-rate -20" works.
            const std::string_view value = argv[++i];
            if (!row->set(o, value)) {
                error = ruleMessage(*row, arg, value);
                return std::nullopt;
            }
            continue;
        }
        const auto& table = optionTable();
        // Rows without a negation hold an empty one, so the test for an empty name keeps "-x" from
        // matching the first of them.
        const auto negated = std::find_if(table.begin(), table.end(),
                                          [&](const OptionRow& row) { return !name.empty() && row.negation == name; });
        if (negated == table.end()) {
            error = "unknown option \"" + std::string(arg) + "\"";
            return std::nullopt;
        }
        negated->set(o, "false");
    }
    // Held back until here so that a clash with --game is found whichever came first.
    if (positional) {
        if (o.game) {
            error = "one game is played, not both --game \"" + *o.game + "\" and \"" + *positional + "\"";
            return std::nullopt;
        }
        o.game = positional;
        o.gameMayBeFile = true;
    }
    const bool headless = o.headless.value_or(false);
    if (o.runFile && !headless) {
        error = "--run needs --headless";
        return std::nullopt;
    }
    if (headless && !o.runFile) {
        error = "--headless needs --run FILE";
        return std::nullopt;
    }
    if (o.audioOut && !headless) {
        error = "--audio-out needs --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace morvane
