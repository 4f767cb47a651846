#pragma once
// The screenshot key: the main window's picture as a PNG in the user's pictures folder.

#include <string>

#include "platform/picture/picture.h"

namespace platform {
class Host;
class Surface;
}  // namespace platform

namespace extras {

// Writes picture as a new PNG in folder (made when missing), named by the local time, with -2, -3 ...
// added when that name is taken. Returns the file's path, or empty and why in *error.
std::string saveScreenshot(const platform::Surface& picture, const std::string& folder, platform::PngWriter writePng,
                           std::string* error);

// The folder screenshots go to: Morvane in the user's pictures folder.
std::string screenshotFolder();

// The main window's picture as a PNG in the screenshot folder; its path on standard output, or why not on
// standard error.
void takeScreenshot(platform::Host& host);
// Makes the host's screenshot key (F12, Alt+S) take a screenshot.
void useScreenshotKey(platform::Host& host);

}  // namespace extras
