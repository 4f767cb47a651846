#pragma once
// --translation: which catalogue the game's text is shown through, loaded before the window is built.

#include <string>

#include "app/options.h"

namespace platform {
class Host;
}

namespace morvane {

// Loads --translation FILE, or with no --translation the game folder's translations/LANG.po (or .mo) for the
// locale, and sets it on the host and the text language. "none" keeps the original. Problems with the file go
// to standard error; a file that cannot be used leaves the original text. False only when a file given by
// name cannot be used at all.
bool useTranslation(platform::Host& host, const Options& options, const std::string& gameFolder);

}  // namespace morvane
