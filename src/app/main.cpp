// The program's entry: the command line, the game folder, then the real window or the headless runner.

#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/adapter_set.h"
#include "app/backlog_setup.h"
#include "app/game_folder.h"
#include "app/game_switch.h"
#include "app/options.h"
#include "app/runner.h"
#include "app/settings_file.h"
#include "app/start_options.h"
#include "app/state_file.h"
#include "app/translation_option.h"
#include "extras/screenshot.h"
#include "extras/websocket_hook.h"
#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/picture/picture_cache.h"
#include "backends/sdl/sdl_host.h"
#include "platform/text/text_codec.h"
#include "shell/frmTextLoad.h"
#include "shell/opening.h"
#include "shell/script_watch.h"
#include "tools/scn_tools.h"

namespace {

// For bench/measure.sh: wall-clock times of the steps on the way to the first frame.
struct StartupClock {
    bool on = std::getenv("MORVANE_REPORT_FIRST_FRAME") != nullptr;
    std::string steps;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    void mark(const char* step) {
        if (on) steps += std::string(" ") + step + "=" + std::to_string(now());
    }
};

// The game folder's paths, and where its flags go when the folder cannot hold them.
morvane::GamePaths gamePaths(const std::string& folder, const std::string& programFolder) {
    morvane::GamePaths paths;
    paths.programFolder = platform::fromPathBytes(folder);
    std::string note;
    paths.flagFallback = morvane::flagFallbackPath(folder, &note);
    if (!note.empty()) platform::diagnostic(note + "; the flags are kept in the game folder only");
    // The installed demo is shared by every user of the machine: each keeps their own flags.
    bool installed = false;
    const std::string demo = morvane::bundledDemoFolder(programFolder, &installed);
    std::error_code ec;
    paths.flagsInFallback = installed && !paths.flagFallback.empty() && std::filesystem::equivalent(demo, folder, ec);
    return paths;
}

int runWindow(const morvane::Options& options, const std::string& gameFolder, const morvane::GamePaths& paths,
              StartupClock& clock, morvane::GameSwitch& gameSwitch) {
    platform::SdlHostOptions hostOptions;
    hostOptions.scale = std::max(options.scale.value_or(0), 0);
    hostOptions.fit = options.scale == morvane::kScaleFit;
    const std::string filter = options.filter.value_or("sharp");
    hostOptions.filter = filter == "nearest" ? platform::sdl::ScaleFilter::Nearest
                         : filter == "smooth" ? platform::sdl::ScaleFilter::Smooth
                                              : platform::sdl::ScaleFilter::Sharp;
    hostOptions.mute = options.mute.value_or(false);
    hostOptions.soundfont = options.soundfont.value_or("");
    hostOptions.musicVolume = morvane::volumeOf(options.musicVolume);
    hostOptions.soundVolume = morvane::volumeOf(options.soundVolume);
    hostOptions.fullscreen = options.fullscreen.value_or(false);
    hostOptions.padBindings = options.padButtons.value_or(platform::PadBindings());
    hostOptions.padMappings = morvane::padMappingsPath();
    hostOptions.onViewChanged = [path = morvane::statePath()](bool fullscreen, int scale, bool scaleChanged) {
        morvane::rememberWindowState(path, fullscreen, scale, scaleChanged);
    };
    hostOptions.musicFolder = gameFolder;
    // The opening's first picture is decoded while SDL connects to the display (it would otherwise be read when
    // the opening's timer first shows it).
    auto pictures = std::make_shared<platform::PictureCache>(morvane::pictureDecoders());
    std::jthread readAhead;
    if (!options.start && !options.continuePlace.value_or(false))
        readAhead = std::jthread(
            [pictures] { pictures->readAhead(platform::toPathBytes(morvane::openingFirstPicture())); });
    platform::SdlHost host(hostOptions, morvane::toolkitServices(pictures));
    // The window plays at the pace of the game's home system unless told otherwise.
    host.loop().setTimerClock(uint32_t(options.timerClockMicros.value_or(morvane::kWindowTimerClockMicros)));
    clock.mark("display");
    extras::useScreenshotKey(host);
    morvane::frmTextLoad form(host, paths);
    morvane::offerGameSwitch(form, gameSwitch);
    clock.mark("controls");
    if (!morvane::useTranslation(form, options, gameFolder)) return 2;
    form.Form_Load();
    morvane::useBacklog(form, options);
    std::string startError;
    std::vector<platform::WebSocketServer*> servers;
    if (!morvane::applyStartOptions(form, options, startError, &servers)) {
        platform::diagnostic(startError);
        return 2;
    }
    clock.mark("loaded");
    std::unique_ptr<morvane::ScriptWatch> watch;
    if (options.watch.value_or(false)) {
        watch = std::make_unique<morvane::ScriptWatch>(form, gameFolder, scn::checkScriptText);
        if (!watch->ok()) platform::diagnostic(watch->error() + "; --watch does nothing");
    }
    if (!host.open(form.Form)) return 1;
    if (clock.on) {
        const double t = StartupClock::now();
        platform::diagnosticf("first frame at %.6f (%s)", t, clock.steps.c_str() + 1);
    }
    for (platform::WebSocketServer* server : servers) server->begin();
    return host.run();
}

// Enters the game folder `given` names (a folder, or when mayBeFile also a file in one) and returns it, absolute;
// nullopt, with why in problem, when it is no game folder.
std::optional<std::string> enterGameFolder(const std::string& given, bool mayBeFile, std::string& problem) {
    std::optional<std::string> folder = morvane::gameFolderAt(given, mayBeFile, &problem);
    if (folder && chdir(folder->c_str()) != 0) {
        problem = "cannot enter the game folder \"" + *folder + "\": " + std::strerror(errno);
        return std::nullopt;
    }
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    StartupClock clock;
    clock.mark("main");
    std::string error;
    auto options = morvane::parseOptions(argc, argv, error);
    if (!options) {
        platform::diagnostic(error);
        std::fputs(morvane::usageText().c_str(), stderr);
        return 2;
    }
    // What the command line said, and where it was said: a switch to another game starts the program again so.
    const morvane::Options commandLine = *options;
    std::error_code startError;
    const std::string startFolder = std::filesystem::current_path(startError).string();
    if (options->help.value_or(false)) {
        // In one write, so that a reader that stops at the line it looks for (grep -q) has the whole text and
        // the program no broken pipe.
        const std::string usage = morvane::usageText();
        static std::string buffer(usage.size() + 1, '\0');
        std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (options->version.value_or(false)) {
        std::printf("morvane %s\n", MORVANE_VERSION);
        return 0;
    }
    const bool headless = options->headless.value_or(false);
    // Fontconfig reads its configuration (some 10 ms) while the game folder is looked at and SDL connects to
    // the display: the window's menu bar asks for its font as soon as SDL is up.
    // Before any thread starts: the environment may not change once threads read it.
    if (!headless) platform::prepareSdlEnvironment();
    if (!headless) morvane::warmUpFonts();
    morvane::installCharsetCodec();
    // The settings file fills in what the command line left unset.
    const bool gameGiven = options->game.has_value();
    {
        std::string note;
        const std::string settings = morvane::settingsPath(&note);
        if (!note.empty()) platform::diagnostic(settings.empty() ? note + "; no settings file is read" : note);
        morvane::applySettingsFile(settings, *options);
    }
    // Then what the player last chose for the window.
    if (!headless) morvane::applyStateFile(morvane::statePath(), *options);
    // Paths on the command line are the caller's, relative to where it stood, not to the game folder.
    for (std::optional<std::string>* path : {&options->runFile, &options->audioOut, &options->soundfont}) {
        if (*path && **path != "-") **path = std::filesystem::absolute(**path).string();
    }
    if (options->translation && *options->translation != "none" && !morvane::isLanguageName(*options->translation))
        options->translation = std::filesystem::absolute(*options->translation).string();
    std::vector<std::string> noHooks;
    for (std::string& hook : options->textHook ? *options->textHook : noHooks)
        if (hook != "none" && hook != "stdout" && hook != "clipboard" && !extras::isWebSocketTarget(hook))
            hook = std::filesystem::absolute(hook).string();
    // The executable's own folder, where the bundled demo is looked for.
    const std::string programFolder = platform::executableFolder();
    std::optional<std::string> folder;
    if (options->game) {
        std::string problem;
        folder = enterGameFolder(*options->game, options->gameMayBeFile, problem);
        if (!folder && gameGiven) {
            platform::diagnostic(problem);
            return 2;
        }
        // A remembered game that is gone is no reason not to play.
        if (!folder) platform::diagnostic("the settings file's game is left out: " + problem);
    }
    if (!folder) {
        std::error_code ec;
        const std::string current = std::filesystem::current_path(ec).string();
        auto choice = morvane::chooseGame(current, programFolder);
        if (!choice) {
            platform::diagnostic("no game to play: neither this folder nor the program's holds 3RD.SCN, and the "
                                 "bundled demo is not installed; give --game the folder of a game");
            return 2;
        }
        if (chdir(choice->folder.c_str()) != 0) {
            platform::diagnostic("cannot enter the game folder \"" + choice->folder + "\": " + std::strerror(errno));
            return 2;
        }
        folder = choice->folder;
    }
    std::string gameFolder = *folder;
    while (gameFolder.size() > 1 && gameFolder.back() == '/') gameFolder.pop_back();
    morvane::GamePaths paths = gamePaths(gameFolder, programFolder);
    morvane::GameSwitch gameSwitch;
    const int status = headless ? morvane::runHeadless(*options, gameFolder, paths, &gameSwitch)
                                : runWindow(*options, gameFolder, paths, clock, gameSwitch);
    if (!gameSwitch.folder.empty()) return morvane::restartWith(gameSwitch, commandLine, startFolder);
    return status;
}
