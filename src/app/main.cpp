// The program's entry: the command line, the game folder, then the real window or the headless runner.

#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "app/runner.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/font.h"
#include "backends/sdl/sdl_host.h"
#include "platform/text_codec.h"
#include "shell/frmTextLoad.h"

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

int runWindow(const morvane::Options& options, const std::u16string& programFolder, StartupClock& clock) {
    platform::SdlHostOptions hostOptions;
    hostOptions.scale = options.scale;
    hostOptions.mute = options.mute;
    hostOptions.soundfont = options.soundfont;
    // Fontconfig reads its configuration while SDL connects to the display.
    platform::warmUpFonts();
    platform::SdlHost host(hostOptions);
    clock.mark("display");
    morvane::frmTextLoad form(host, morvane::GamePaths{programFolder});
    clock.mark("controls");
    form.Form_Load();
    clock.mark("loaded");
    if (!host.open(form.Form)) return 1;
    if (clock.on) {
        const double t = StartupClock::now();
        platform::diagnosticf("first frame at %.6f (%s)", t, clock.steps.c_str() + 1);
    }
    return host.run();
}

}  // namespace

int main(int argc, char** argv) {
    StartupClock clock;
    clock.mark("main");
    std::string error;
    auto options = morvane::parseOptions(argc, argv, error);
    if (!options) {
        platform::diagnostic(error);
        std::fputs(morvane::usageText(), stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(morvane::usageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("morvane %s\n", MORVANE_VERSION);
        return 0;
    }
    // Paths on the command line are the caller's, relative to where it stood, not to the game folder.
    for (std::string* path : {&options->runFile, &options->audioOut}) {
        if (!path->empty() && *path != "-") *path = std::filesystem::absolute(*path).string();
    }
    if (!options->gameDir.empty()) {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::absolute(options->gameDir, ec);
        // Mended: a file, a loop of links or a folder that cannot be searched were all said not to exist.
        struct stat st {};
        std::string problem;
        if (ec) problem = "cannot be read: " + ec.message();
        else if (::stat(dir.c_str(), &st) != 0)
            problem = errno == ENOENT || errno == ENOTDIR ? "does not exist"
                      : errno == ELOOP                    ? "is a loop of symbolic links"
                                                          : std::string("cannot be read: ") + std::strerror(errno);
        else if (!S_ISDIR(st.st_mode))
            problem = "is " + platform::fileKindText(st.st_mode) + ", not a folder";
        if (!problem.empty()) {
            platform::diagnostic("the game folder \"" + options->gameDir + "\" " + problem +
                                 "; give --game the folder that holds 3RD.SCN");
            return 2;
        }
        if (chdir(dir.c_str()) != 0) {
            platform::diagnostic("cannot enter the game folder \"" + dir.string() + "\": " + std::strerror(errno));
            return 2;
        }
        std::string folder = dir.lexically_normal().string();
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        platform::setProgramFolder(folder);
    }
    const std::u16string programFolder = platform::fromUtf8(platform::programFolder());
    if (options->headless) return morvane::runHeadless(*options, programFolder);
    return runWindow(*options, programFolder, clock);
}
