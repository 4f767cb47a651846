/*
 * Saves the window's picture as a PNG under a name no other file has, and tells the player how it
 * went. The key calls takeScreenshot, which gets the picture from the host and passes it to
 * saveScreenshot with the folder and the host's PNG writer. An empty path coming back means
 * failure, with the reason in error.
 */
#include "extras/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/files/xdg.h"
#include "platform/picture/picture.h"
#include "platform/surface/surface.h"
#include "platform/text/text_codec.h"
#include "platform/window/host.h"

namespace extras {

using platform::createNewFile;
using platform::makeFolders;
using platform::removeFile;
using platform::Surface;
using platform::PngWriter;
using platform::xdgPicturesDir;

std::string screenshotFolder() {
    const std::string pictures = xdgPicturesDir();
    // Empty when no pictures folder is known; saveScreenshot turns that into its message about the
    // home folder.
    return pictures.empty() ? std::string() : pictures + "/Morvane";
}

std::string saveScreenshot(const Surface& picture, const std::string& folder, PngWriter writePng,
                           std::string* error) {
    // Checked before the folder is made, so that without a writer nothing is left on disk.
    if (!writePng) {
        if (error) *error = "no PNG writer";
        return {};
    }
    if (folder.empty()) {
        if (error) *error = "no home folder is known";
        return {};
    }
    if (!makeFolders(folder, error)) return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    // The first try has no number, the later ones end in -2 to -999.
    for (int n = 1; n < 1000; ++n) {
        const std::string path =
            folder + "/morvane-" + stamp + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".png";
        // Claims the name first, so that two shots in one second never write the same file.
        bool taken = false;
        if (!createNewFile(path, &taken)) {
            // Only a taken name is worth another number; another failure, such as a folder that
            // cannot be written to, would repeat for each.
            if (taken) continue;
            if (error) *error = "cannot write " + path;
            return {};
        }
        if (!writePng(picture, path)) {
            // The claimed file already exists, so a failed write would otherwise leave an empty or
            // partial PNG behind.
            removeFile(path);
            if (error) *error = "cannot write " + path;
            return {};
        }
        return path;
    }
    if (error) *error = "too many screenshots in " + folder + " this second";
    return {};
}

namespace {
// A path under the home folder as the shell writes it, short enough for a note.
std::string homeAsTilde(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return path;
    std::string prefix = home;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    // The slash after the prefix must match too: with HOME=/home/ann/ the path /home/ann/a.png
    // becomes ~/a.png, while /home/anna/a.png stays as it is.
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == '/')
        return "~" + path.substr(prefix.size());
    return path;
}
}  // namespace

void takeScreenshot(platform::Host& host) {
    // Taken before any note is shown, so this shot's own note is not in it.
    const Surface picture = host.windowPicture();
    std::string error;
    const std::string path = saveScreenshot(picture, screenshotFolder(), host.pngWriter(), &error);
    if (path.empty()) {
        platform::diagnostic("no screenshot: " + error);
        host.showNote(u"No screenshot: " + platform::fromUtf8(error));
        return;
    }
    host.showNote(u"Screenshot saved: " + platform::fromPathBytes(homeAsTilde(path)));
    std::printf("screenshot: %s\n", path.c_str());
    // Standard output is buffered when it is a pipe or a file; flushed, the line reaches its
    // reader at once.
    std::fflush(stdout);
}

void useScreenshotKey(platform::Host& host) {
    // The lambda holds host by reference, so host must outlive the last call of the key's handler.
    host.loop().onScreenshotKey = [&host] { takeScreenshot(host); };
}

}  // namespace extras
