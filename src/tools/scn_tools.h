#pragma once
// The commands of morvane-scn. Each returns the exit status: 0 fine, 1 an error (found or met).
// Messages go to standard error as "FILE:LINE: error|warning: message", with "record N" in place of the
// line where there is no line.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenario/scene_record.h"
#include "scenario/script_parser.h"

namespace scn {

int compileCommand(const std::string& script, const std::string& output);
int decompileCommand(const std::string& scn, const std::string& output);
int dumpCommand(const std::string& file, bool isScript);
int flagsCommand(const std::string& sav);
int flagsSetCommand(const std::string& sav, int flag, bool on);
int checkCommand(const std::string& gameDir);

// Shared by the commands.
struct LoadedTable {
    std::unique_ptr<morvane::SceneTableArray> table = std::make_unique<morvane::SceneTableArray>();
    int16_t SceneMax = 0;
    morvane::ParseReport report;  // scripts only
    bool clipped = false;         // a compiled file with SceneMax above 1000
    bool looksUtf8 = false;       // a script whose bytes are UTF-8 with non-ASCII characters
};
// nullptr-like (false) when the file cannot be read; the message is printed.
bool loadScript(const std::string& path, LoadedTable& out);
bool loadCompiled(const std::string& path, LoadedTable& out);

void message(const std::string& file, const std::string& where, bool error, const std::string& text);
std::string recordWhere(int index);

}  // namespace scn
