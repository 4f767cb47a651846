/*
 * Moves the player to another game by replacing the running process. offerGameSwitch gives the
 * form a callback that checks the chosen folder and puts it in a GameSwitch; restartWith reads it
 * from there, has restartArguments build the command line and executes the program's own binary.
 * The GameSwitch is the only link between the two halves, so restartWith needs its folder filled
 * first.
 */
#include "app/game_switch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/game_folder.h"
#include "app/settings_file.h"
#include "platform/process.h"
#include "platform/diagnostics.h"
#include "shell/frmTextLoad.h"

namespace morvane {

void offerGameSwitch(frmTextLoad& form, GameSwitch& to) {
    // The callback holds a reference to the GameSwitch, which must therefore live as long as the
    // callback can run. An empty result means the folder was accepted; other text is the reason
    // for refusing it.
    form.gameChosen = [&to](const std::string& chosen) -> std::string {
        std::string problem;
        const std::optional<std::string> folder = gameFolderAt(chosen, false, &problem);
        if (!folder) return problem;
        std::string note;
        const std::string settings = settingsPath(&note);
        std::string error;
        // The switch goes on without it: only the next start from the desktop would play the old game.
        if (settings.empty()) platform::diagnostic(note + "; the game chosen is not remembered");
        else if (!rememberSetting(settings, "game", *folder, &error))
            platform::diagnostic(error + "; the game chosen is not remembered");
        to.folder = *folder;
        return {};
    };
}

std::vector<std::string> restartArguments(const Options& o, const std::string& folder) {
    std::vector<std::string> args{"morvane"};
    auto add = [&args](const char* name, const std::string& value) {
        args.push_back(name);
        args.push_back(value);
    };
    // Three states: an unset option adds nothing, which leaves the new process to settle it by
    // itself.
    auto flag = [&args](const std::optional<bool>& on, const char* yes, const char* no) {
        if (on) args.push_back(*on ? yes : no);
    };
    if (o.scale)
        add("--scale", *o.scale == 0 ? std::string("auto") : *o.scale == kScaleFit ? std::string("fit") : std::to_string(*o.scale));
    if (o.filter) add("--filter", *o.filter);
    flag(o.fullscreen, "--fullscreen", "--windowed");
    if (o.soundfont) add("--soundfont", *o.soundfont);
    flag(o.mute, "--mute", "--sound");
    if (o.musicVolume) add("--music-volume", std::to_string(*o.musicVolume));
    if (o.soundVolume) add("--sound-volume", std::to_string(*o.soundVolume));
    if (o.timerClockMicros && *o.timerClockMicros == 0) add("--timer-clock", "exact");
    else if (o.timerClockMicros) {
        char ms[32];
        // Three padded digits keep the fraction right: 16005 microseconds become "16.005", where
        // an unpadded remainder would read "16.5".
        std::snprintf(ms, sizeof ms, "%d.%03d", *o.timerClockMicros / 1000, *o.timerClockMicros % 1000);
        add("--timer-clock", ms);
    }
    // One --text-hook per target, in their stored order.
    for (const std::string& target : o.textHook.value_or(std::vector<std::string>{})) add("--text-hook", target);
    if (o.textHookPlain) add("--text-hook-format", *o.textHookPlain ? "plain" : "json");
    if (o.textHookOriginal) add("--text-hook-text", *o.textHookOriginal ? "original" : "shown");
    // A language picks the new game's own catalogue; a file belongs to the game left behind.
    if (o.translation && (*o.translation == "none" || isLanguageName(*o.translation))) add("--translation", *o.translation);
    flag(o.speak, "--speak", "--no-speak");
    if (o.speakCommand) add("--speak-command", *o.speakCommand);
    if (o.speakVoice) add("--speak-voice", *o.speakVoice);
    if (o.speakRate) add("--speak-rate", std::to_string(*o.speakRate));
    if (o.speakPitch) add("--speak-pitch", std::to_string(*o.speakPitch));
    if (o.speakVolume) add("--speak-volume", std::to_string(*o.speakVolume));
    if (o.watch.value_or(false)) args.push_back("--watch");
    // The run file and the audio output are passed on only together with --headless.
    if (o.headless.value_or(false)) {
        args.push_back("--headless");
        if (o.runFile) add("--run", *o.runFile);
        if (o.audioOut) add("--audio-out", *o.audioOut);
    }
    add("--game", folder);
    return args;
}

int restartWith(const GameSwitch& to, const Options& commandLine, const std::string& startFolder) {
    const std::vector<std::string> args = restartArguments(commandLine, to.folder);
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must stay unchanged until execve has
    // read them.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A successful execve discards this process's memory, and text still waiting in stdio buffers
    // would go with it.
    std::fflush(nullptr);
    if (!startFolder.empty() && chdir(startFolder.c_str()) != 0) {
        platform::diagnostic("cannot go back to the folder the program started in, \"" + startFolder +
                             "\": " + std::strerror(errno) + "; the game \"" + to.folder + "\" is not started");
        return 1;
    }
    // Started as it was first: without the variables this run set for itself, which it sets again.
    std::vector<char*> environment = platform::childEnvironment();
    // This path names the binary now running, so neither PATH nor the "morvane" in argv matters
    // for finding it. Control comes back only on failure.
    execve("/proc/self/exe", argv.data(), environment.data());
    platform::diagnostic("cannot start the program again on \"" + to.folder + "\": " + std::strerror(errno));
    return 1;
}

}  // namespace morvane
