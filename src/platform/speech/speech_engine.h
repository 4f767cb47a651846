#pragma once
// What speaks the lines the speech extra hands on: the desktop's speech service (speech-dispatcher), or a
// program of the user's that reads one line at a time on its standard input. An engine is called from the
// speech extra's own thread only, so that a slow or hung service never holds up the game.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The voice as the service takes it; unset values leave the user's own configuration of the service alone.
struct SpeechVoice {
    std::string type;           // male1, male2, male3, female1, female2, female3, child_male or child_female
    std::optional<int> rate;    // -100 ... 100
    std::optional<int> pitch;   // -100 ... 100
    std::optional<int> volume;  // -100 ... 100
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Speaks line (UTF-8, whole) in language (a BCP 47 tag: "ja", "en", "pt-BR"), cutting off the line being
    // spoken.
    virtual void say(const std::string& line, const std::string& language) = 0;
    // Cuts off the line being spoken.
    virtual void stop() = 0;
    // An engine that can tell when a line has been spoken keeps *speaking true from each say until that line
    // has ended (spoken whole, cut off, or the service failed) and answers true; it may write the flag from any
    // thread, the service's own too. One that cannot tell leaves the flag alone and answers false.
    virtual bool tellSpeaking(std::shared_ptr<std::atomic<bool>> speaking) {
        (void)speaking;
        return false;
    }
};

// speech-dispatcher through libspeechd, opened here at run time. It never fails: without the library or the
// daemon it says so once on standard error and stays silent, and it connects again at a later line, so that
// a daemon that is back speaks again. It tells when each line has been spoken (the service's end and cancel
// notifications). The address is speech-dispatcher's own (SPEECHD_ADDRESS, else its
// socket in $XDG_RUNTIME_DIR), which the library may start as the desktop does (autospawn).
std::unique_ptr<SpeechEngine> openSpeechService(const SpeechVoice& voice);

// A program started once, with no shell between: argv[0] is looked up in PATH, and each line is written to
// its standard input with a newline (its standard output goes to our standard error, so that a text hook on
// standard output stays clean). Writes never wait: while the program does not read, or after it has ended,
// lines are dropped, said once on standard error and counted at the end.
std::unique_ptr<SpeechEngine> openSpeechCommand(std::vector<std::string> argv);

// The words of a speech command as the settings give it: blanks separate words; '...' keeps everything
// inside as it stands; "..." too, except that \" and \\ stand for " and \; outside quotes a backslash keeps the
// next character. Nothing is expanded (no variables, wildcards, ~ or redirections). nullopt, with why in
// *error, for an unclosed quote, a lone backslash at the end or no word at all.
std::optional<std::vector<std::string>> commandWords(std::string_view command, std::string* error);

}  // namespace platform
