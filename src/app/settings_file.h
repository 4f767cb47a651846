#pragma once
// The settings file, $XDG_CONFIG_HOME/morvane/morvane.conf: what the command line sets, kept for every
// start, one key = value line for each option of the table that the file takes. The command line wins over
// it either way (--windowed over fullscreen = true, --fullscreen over false).

#include <string>

#include "app/options.h"

namespace morvane {

// Where the file is, or empty (and why in *note) when no configuration folder is known.
std::string settingsPath(std::string* note);
// The game controller mappings beside it (gamecontrollerdb.txt), or empty.
std::string padMappingsPath();

// Reads the file at path into the options the command line left unset; of two lines with the same key the
// later counts. A missing file is no fault; any other trouble (a folder, unreadable, not UTF-8, a bad or
// unknown line) is said once, naming the file and line, and what cannot be read is left at its default.
void applySettingsFile(const std::string& path, Options& options);

// Sets key = value in the file at path, every other line as it was (a missing file, and its folders, are made).
// The file is replaced whole, so it is never left half written. False, with why in *error, when it cannot be
// written or would not read back the same value.
bool rememberSetting(const std::string& path, const std::string& key, const std::string& value, std::string* error);

}  // namespace morvane
