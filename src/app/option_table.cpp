// The player's options, each written once: the command line, the settings file and --help are read from
// here, and a test holds the man page to it. A new option is a row here and its field in Options.

#include <cstdlib>
#include <string>

#include "app/options.h"
#include "extras/websocket_hook.h"
#include "extras/forwarding.h"
#include "platform/speech/speech_engine.h"

namespace morvane {

namespace {

// Copies one field only where `into` has none, so whichever source is applied first wins. A field
// is taken whole: one text-hook target in `into` keeps out the entire list in `from`, and pad
// bindings are not merged either.
template <auto Field>
void fill(Options& into, const Options& from) {
    // This asks whether the optional holds a value, not what the value is. A mute of false from
    // --sound, or a speak-rate of 0, counts as set and stays.
    if (!(into.*Field)) into.*Field = from.*Field;
}

// The match is exact and minds case, so "True" and an empty text give nullopt. That keeps an
// unreadable word apart from a plain false.
std::optional<bool> parseSwitch(std::string_view v) {
    for (std::string_view yes : {"true", "yes", "on", "1"})
        if (v == yes) return true;
    for (std::string_view no : {"false", "no", "off", "0"})
        if (v == no) return false;
    return std::nullopt;
}

// Like the other setters here, it returns false for a value it refuses and leaves the field as it
// was; the caller words the message from the row's rule. The command line passes "true" for a
// switch's name and "false" for its negation, so --sound arrives as mute = "false".
template <auto Field>
bool setSwitch(Options& o, std::string_view v) {
    const auto on = parseSwitch(v);
    if (on) o.*Field = *on;
    return on.has_value();
}

// Takes any text but an empty one, so a field set here holds at least one character. Whether a
// file or folder of that name exists is not looked at.
template <auto Field>
bool setText(Options& o, std::string_view v) {
    if (v.empty()) return false;
    o.*Field = std::string(v);
    return true;
}

// Shared by the music, effects and speech volumes. The field changes only when parseVolume accepts
// the text: "100" is stored, while "101" is refused and an earlier value stays.
template <auto Field>
bool setVolume(Options& o, std::string_view v) {
    const auto volume = parseVolume(v);
    if (volume) o.*Field = *volume;
    return volume.has_value();
}

// One int carries all three forms: 0 for auto, kScaleFit for fit, or the factor itself. Storing 0
// for auto differs from leaving the field unset, because fill then keeps it against a scale from
// another source.
bool setScale(Options& o, std::string_view v) {
    if (v == "auto" || v == "fit") {
        o.scale = v == "fit" ? kScaleFit : 0;
        return true;
    }
    const std::string text(v);
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so *end refuses "4x". A number too long
    // for a long comes back as the type's limit and fails the range test.
    if (text.empty() || *end || n < 1 || n > 16) return false;
    o.scale = int(n);
    return true;
}

// The name is stored as text and runWindow turns it into the enum, where whatever is neither
// "nearest" nor "smooth" becomes sharp. A new filter needs a change in both places, or it would be
// accepted here and drawn as sharp.
bool setFilter(Options& o, std::string_view v) {
    if (v != "sharp" && v != "nearest" && v != "smooth") return false;
    o.filter = std::string(v);
    return true;
}

// The value is kept in microseconds: "15.625" is stored as 15625 and "exact" as 0. The test below
// is on the optional, so the 0 of "exact" is stored like any other result.
bool setTimerClock(Options& o, std::string_view v) {
    const auto micros = parseTimerClock(v);
    if (micros) o.timerClockMicros = *micros;
    return micros.has_value();
}

// "json" stores false instead of leaving the field unset, so an explicit choice of the default
// still holds when fill brings in another source.
bool setTextHookFormat(Options& o, std::string_view v) {
    if (v != "json" && v != "plain") return false;
    o.textHookPlain = v == "plain";
    return true;
}

// Each --text-hook (and each text-hook line of the settings file) one more target.
bool setTextHook(Options& o, std::string_view v) {
    // webSocketSettings wants somewhere to put its reason, but a setter can only answer yes or no,
    // so the text is dropped.
    std::string unused;
    // Only a websocket target has its form checked. Any other text that is not empty passes, since
    // it may be a file name.
    if (v.empty() || (extras::isWebSocketTarget(v) && !extras::webSocketSettings(v, unused))) return false;
    // The list is created with the first target and then grows: two --text-hook options leave two
    // entries in the order given. Duplicates are kept.
    if (!o.textHook) o.textHook.emplace();
    o.textHook->emplace_back(v);
    return true;
}

// As with the format, the default word "shown" is stored as an explicit false, so fill does not
// replace it.
bool setTextHookText(Options& o, std::string_view v) {
    if (v != "shown" && v != "original") return false;
    o.textHookOriginal = v == "original";
    return true;
}

// A whole number from -100 to 100: speech-dispatcher's rate and pitch, 0 being the voice's own.
template <auto Field>
bool setSpeechScale(Options& o, std::string_view v) {
    // strtol needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string text(v);
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // An empty text reads as 0 with *end at the terminator, and 0 is in range here, so
    // text.empty() alone refuses it.
    if (text.empty() || *end || n < -100 || n > 100) return false;
    o.*Field = int(n);
    return true;
}

// These names are also spelled out in the rule and help of the speak-voice row, so a change to one
// list needs the other. Case matters: "Male1" is refused.
bool setSpeakVoice(Options& o, std::string_view v) {
    for (std::string_view type : {"male1", "male2", "male3", "female1", "female2", "female3", "child_male", "child_female"})
        if (v == type) {
            o.speakVoice = std::string(v);
            return true;
        }
    return false;
}

// Its words are taken apart here, so that a bad quote is said with the option that has it.
bool setSpeakCommand(Options& o, std::string_view v) {
    // The split serves only as a test; the option keeps the command as one text.
    if (!platform::commandWords(v, nullptr)) return false;
    o.speakCommand = std::string(v);
    return true;
}

// N=on|off, separated by commas; they add up over several --flags.
bool setFlags(Options& o, std::string_view list) {
    // Items gather here first and reach o.runFlags only when the whole list is good, so
    // "5=on,7=maybe" adds nothing.
    std::vector<std::pair<int, bool>> flags;
    // The second condition runs the loop once for an empty list, whose empty item is then refused.
    // After "5=on," the list is empty and flags is not, so a trailing comma ends the loop quietly.
    while (!list.empty() || flags.empty()) {
        const size_t comma = list.find(',');
        const std::string item(list.substr(0, comma));
        // The last item needs its own case: npos + 1 wraps to 0, and substr(0) would hand back the
        // same list without end.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const size_t eq = item.find('=');
        char* end = nullptr;
        // An item without "=" gets -1, which the range test below refuses before the sum with eq
        // is reached.
        const long n = eq == std::string::npos ? -1 : std::strtol(item.c_str(), &end, 10);
        const std::string state = eq == std::string::npos ? "" : item.substr(eq + 1);
        // The number must end right at the "=", so "5x=on" fails. "=on" needs the eq == 0 test:
        // strtol reads no digits, returns 0 and leaves end at the start, which is also where the
        // "=" stands, so it would pass as flag 0.
        if (eq == 0 || n < 0 || n > 255 || end != item.c_str() + eq || (state != "on" && state != "off"))
            return false;
        flags.emplace_back(int(n), state == "on");
    }
    // Entries go in as given, without merging: "5=on,5=off" adds both, in that order.
    o.runFlags.insert(o.runFlags.end(), flags.begin(), flags.end());
    return true;
}

// ACTION=BUTTON,...: changes of the default bindings; they add up over several --pad-buttons.
bool setPadButtons(Options& o, std::string_view list) {
    // Works on a copy of the bindings set so far, or of the defaults the first time. A refused
    // list therefore leaves o.padButtons untouched, even if some of its pairs were good.
    platform::PadBindings bindings = o.padButtons.value_or(platform::PadBindings());
    if (!bindings.apply(list)) return false;
    o.padButtons = bindings;
    return true;
}

// parseSkipWhat only checks the word here; the option keeps the text.
bool setSkip(Options& o, std::string_view v) {
    if (!extras::parseSkipWhat(v)) return false;
    o.skip = std::string(v);
    return true;
}

// The parsed settings are thrown away: the call needs a place to write, but the option keeps the
// text as given.
bool setAutoDelay(Options& o, std::string_view v) {
    extras::ForwardSettings settings;
    if (!extras::parseAutoDelay(v, settings)) return false;
    o.autoDelay = std::string(v);
    return true;
}

// The fill of rows that belong to the command line. It does nothing, so fillUnset can call fill on
// every row without looking at inFile, and a value in `from` is not carried over.
void commandLineOnly(Options&, const Options&) {}

// Names for the third column, which also earns a row its "*" in --help. The last column must agree
// with it: fill<> beside kFile, commandLineOnly beside kCommandLine. An empty fourth column makes
// the row a switch, which takes no argument on the command line.
constexpr bool kFile = true, kCommandLine = false;

// In the order --help lists them; the settings file names its keys in this order too.
constexpr OptionRow kOptions[] = {
    {"game", "", kFile, "DIR", "a folder that holds 3RD.SCN",
     "play the game in DIR (its program folder and current directory)", setText<&Options::game>,
     fill<&Options::game>},
    {"scale", "", kFile, "auto|fit|N", "auto, fit or a whole number from 1 to 16",
     "draw every game pixel as N x N screen pixels (default auto: as large as fits;\nfull screen, fitted when "
     "no whole factor fills 85 % of the screen's height); fit:\nthe largest size of the game's shape, black "
     "around it",
     setScale, fill<&Options::scale>},
    {"fullscreen", "windowed", kFile, "", "true or false", "start full screen, or in a window (the default)",
     setSwitch<&Options::fullscreen>, fill<&Options::fullscreen>},
    {"filter", "", kFile, "sharp|nearest|smooth", "sharp, nearest or smooth",
     "how a fitted picture that is no whole factor is drawn: sharp (the default) keeps\nevery game pixel a "
     "block, mixing only the screen pixels across its edges;\nnearest, blocks of uneven widths; smooth, "
     "linear between the pixels",
     setFilter, fill<&Options::filter>},
    {"soundfont", "", kFile, "FILE", "a soundfont file", "the General MIDI soundfont for the music",
     setText<&Options::soundfont>, fill<&Options::soundfont>},
    {"mute", "sound", kFile, "", "true or false", "no sound, or sound (the default)", setSwitch<&Options::mute>,
     fill<&Options::mute>},
    {"music-volume", "", kFile, "N", "a whole number from 0 to 100",
     "the music's volume, 0 (silent) to 100 (the default)", setVolume<&Options::musicVolume>,
     fill<&Options::musicVolume>},
    {"sound-volume", "", kFile, "N", "a whole number from 0 to 100",
     "the sound effects' volume, 0 (silent) to 100 (the default)", setVolume<&Options::soundVolume>,
     fill<&Options::soundVolume>},
    {"headless", "", kCommandLine, "", "true or false", "play without a window, obeying the commands of --run",
     setSwitch<&Options::headless>, commandLineOnly},
    {"run", "", kCommandLine, "FILE", "a file of runner commands, or - for standard input",
     "with --headless: the commands to obey (- for standard input)", setText<&Options::runFile>, commandLineOnly},
    {"audio-out", "", kCommandLine, "FILE", "a wave file to write",
     "with --headless: write the sound of the run as a wave file", setText<&Options::audioOut>, commandLineOnly},
    {"start", "", kCommandLine, "LABEL|N", "a label or a record number",
     "skip the opening and begin at the record after the label LABEL, or at record N",
     setText<&Options::start>, commandLineOnly},
    {"continue", "", kCommandLine, "", "true or false",
     "skip the opening and show the place where the game was left at its last exit,\nas it was", setSwitch<&Options::continuePlace>,
     commandLineOnly},
    {"flags", "", kCommandLine, "N=on|off,...", "N=on or N=off (N from 0 to 255), separated by commas",
     "set flags for this run only (the flag file keeps its own values)", setFlags, commandLineOnly},
    {"watch", "", kCommandLine, "", "true or false",
     "when the game folder's 3rd.scn is saved, read it again and play the record on\nscreen again from it",
     setSwitch<&Options::watch>, commandLineOnly},
    {"text-hook", "", kFile, "stdout|clipboard|ws|ws://ADDRESS:PORT|none|FILE",
     "stdout, clipboard, ws, ws://ADDRESS:PORT (an IPv4 address, [an IPv6 address] or localhost; a port from "
     "0 to 65535), none or a file",
     "pass every text the game shows on as it appears (FILE is appended to; ws: a\nwebsocket on "
     "127.0.0.1:6677); given again, to one more target",
     setTextHook, fill<&Options::textHook>},
    {"text-hook-format", "", kFile, "json|plain", "json or plain",
     "one JSON object a line (the default) or the bare text", setTextHookFormat, fill<&Options::textHookPlain>},
    {"text-hook-text", "", kFile, "shown|original", "shown or original",
     "what the bare text, the clipboard and the websocket's \"sentence\" carry while a\ntranslation is shown: "
     "the text shown (the default) or the original",
     setTextHookText, fill<&Options::textHookOriginal>},
    {"translation", "", kFile, "none|LANG|FILE.po|FILE.mo", "none, a language (en, pt_BR) or a .po or .mo file",
     "show the game's text as translated in FILE, or in translations/LANG.po of the game\nfolder (default: "
     "LANG as gettext picks it from the locale); none: the original",
     setText<&Options::translation>, fill<&Options::translation>},
    {"backlog-original", "no-backlog-original", kFile, "", "true or false",
     "with a translation, the backlog (mouse wheel, Page Up or L) shows each entry's\noriginal under it (the "
     "default), or the translation only", setSwitch<&Options::backlogOriginal>, fill<&Options::backlogOriginal>},
    {"speak", "no-speak", kFile, "", "true or false",
     "read every text the game shows aloud through speech-dispatcher (V switches it while\nplaying), or not (the "
     "default)",
     setSwitch<&Options::speak>, fill<&Options::speak>},
    {"speak-command", "", kFile, "CMD", "a program and its arguments, quoted as in a shell, without expansions",
     "speak through CMD instead: started once, each line written to its standard input\n(no shell: blanks separate "
     "words, quotes and \\ group them); implies --speak",
     setSpeakCommand, fill<&Options::speakCommand>},
    {"speak-voice", "", kFile, "TYPE", "male1, male2, male3, female1, female2, female3, child_male or child_female",
     "speech-dispatcher's voice type (default: its own)", setSpeakVoice, fill<&Options::speakVoice>},
    {"speak-rate", "", kFile, "N", "a whole number from -100 to 100",
     "the speaking rate, -100 (slowest) to 100 (fastest); 0 is the voice's own", setSpeechScale<&Options::speakRate>,
     fill<&Options::speakRate>},
    {"speak-pitch", "", kFile, "N", "a whole number from -100 to 100",
     "the voice's pitch, -100 (lowest) to 100 (highest); 0 is the voice's own",
     setSpeechScale<&Options::speakPitch>, fill<&Options::speakPitch>},
    {"speak-volume", "", kFile, "N", "a whole number from 0 to 100",
     "the speech's volume, 0 (quietest) to 100 (speech-dispatcher's full volume)",
     setVolume<&Options::speakVolume>, fill<&Options::speakVolume>},
    {"timer-clock", "", kFile, "MS|exact", "exact or a tick in milliseconds from 1 to 1000",
     "the timers fire on the ticks of a clock MS milliseconds long, at least 10 ms\napart, as on the game's "
     "home system (default 15.625); exact: at the game's own\nintervals (the default with --headless)",
     setTimerClock, fill<&Options::timerClockMicros>},
    {"pad-buttons", "", kFile, "ACTION=BUTTON,...",
     "ACTION=BUTTON pairs separated by commas (actions go, text-mode, up, down, left, right, exit, about, "
     "menu, backlog; buttons a, b, x, y, back, guide, start, leftstick, rightstick, leftshoulder, rightshoulder, dpup, "
     "dpdown, dpleft, dpright, or none)",
     "bind the game controller's buttons anew: each action named takes the button named\n(default go=a, "
     "text-mode=b, up=dpup, down=dpdown, left=dpleft, right=dpright,\nexit=start, about=back, menu=x, backlog=leftshoulder)",
     setPadButtons, fill<&Options::padButtons>},
    {"skip", "", kFile, "read|all", "read or all",
     "what skip (Ctrl held, or Tab) passes over: the texts read before (the default), or all", setSkip,
     fill<&Options::skip>},
    {"auto-delay", "", kFile, "MS+MS", "whole milliseconds BASE+PER (each at most 60000), or BASE",
     "auto-forward (A) goes on BASE ms after a line is complete, plus PER ms a character\n(default 2000+50)",
     setAutoDelay, fill<&Options::autoDelay>},
    {"help", "", kCommandLine, "", "true or false", "this text", setSwitch<&Options::help>, commandLineOnly},
    {"version", "", kCommandLine, "", "true or false", "the program's version", setSwitch<&Options::version>,
     commandLineOnly},
};

}  // namespace

// The table has static storage, so the span, and pointers to its rows such as findOption returns,
// stay valid for the whole run.
std::span<const OptionRow> optionTable() { return kOptions; }

}  // namespace morvane
