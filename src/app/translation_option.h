#pragma once
// --translation: which catalogue the game's text is shown through, loaded before the window is built.

#include <string>

#include "app/options.h"

namespace morvane {

class frmTextLoad;

// Loads --translation FILE (or LANG: translations/LANG.po of the game folder), or with no --translation the game folder's translations/LANG.po (or .mo) for the
// locale, and sets it on the game's extras, its host's message box and the text language. "none" keeps the original. Problems with the file go
// to standard error; a file that cannot be used leaves the original text. False only when a file given by
// name cannot be used at all.
bool useTranslation(frmTextLoad& form, const Options& options, const std::string& gameFolder);

}  // namespace morvane
