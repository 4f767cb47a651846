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

// How the bytes of a text script are read: CP932 as the player reads them, UTF-8, or UTF-8 when they are
// valid UTF-8 with characters beyond ASCII (else CP932).
enum class ScriptEncoding { Cp932, Utf8, Detect };

int compileCommand(const std::string& script, const std::string& output, ScriptEncoding encoding, bool force);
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
    bool readAsUtf8 = false;      // the script was converted from UTF-8 before parsing
    int unencodable = 0;          // characters of a UTF-8 script that CP932 cannot hold (each reported)
};

// nullptr-like (false) when the file cannot be read; the message is printed.
bool loadScript(const std::string& path, LoadedTable& out, ScriptEncoding encoding = ScriptEncoding::Cp932);
bool loadCompiled(const std::string& path, LoadedTable& out);
// The scenario files of a game folder: of the files named 3rd.scn in any case, the compiled one is the one
// whose content is a compiled scenario, the script one that is not; the paths are DIR/3RD.SCN and
// DIR/3rd.scn when there is none.
struct GameFiles {
    std::string compiled, script;
    bool haveCompiled = false, haveScript = false;
};
GameFiles findGameFiles(const std::string& dir);

// Whether the bytes are a compiled scenario that a compiler could have written (not a text, not cut short).
bool looksCompiled(const std::vector<uint8_t>& bytes);

void message(const std::string& file, const std::string& where, bool error, const std::string& text);
std::string recordWhere(int index);

// Every check of `check` that the script alone decides (labels, choices, values, keys, the paths through the
// story), printed as FILE:LINE messages. false when one of them is an error.
bool lintScript(const std::string& file, const LoadedTable& table);

}  // namespace scn
