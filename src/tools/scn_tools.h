#pragma once
// The commands of morvane-scn. Each returns the exit status: 0 fine, 1 an error (found or met).
// Messages go to standard error as "FILE:LINE: error|warning: message", with "record N" in place of the
// line where there is no line.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scene_record.h"
#include "scenario/script_parser.h"

namespace scn {

// How the bytes of a text script are read: CP932, UTF-8, or as the player reads them (scriptReadingOf: UTF-8
// for a text that is UTF-8 and no plausible CP932, else CP932).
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
    morvane::ParseReport report;  // scripts only, or the script beside a compiled file that matches it
    std::string linesFile;        // the script whose lines report.records gives, empty when there is none
    bool clipped = false;         // a compiled file with SceneMax above 1000
    bool looksUtf8 = false;       // a script that the player reads as UTF-8
    bool readAsUtf8 = false;      // the script was converted from UTF-8 before parsing
    int unencodable = 0;          // characters of a UTF-8 script that CP932 cannot hold (each reported)
};

// nullptr-like (false) when the file cannot be read; the message is printed.
// A UTF-8 script read as UTF-8 on its own account is said once, as a note.
bool loadScript(const std::string& path, LoadedTable& out, ScriptEncoding encoding = ScriptEncoding::Detect);
// The same for bytes already read, without the note; path names the file in messages.
void loadScriptBytes(const std::string& path, std::string_view bytes, LoadedTable& out,
                     ScriptEncoding encoding = ScriptEncoding::Detect);
bool loadCompiled(const std::string& path, LoadedTable& out);
// The scenario files of a game folder: of the files named 3rd.scn in any case, the compiled one is the one
// whose content is a compiled scenario, the script one that is not; the paths are DIR/3RD.SCN and
// DIR/3rd.scn when there is none.
struct GameFiles {
    std::string compiled, script;
    bool haveCompiled = false, haveScript = false;
};
GameFiles findGameFiles(const std::string& dir);

// Whether the bytes are the compiled scenario rather than a text script, by the player's rule (isCompiledScenario).
bool looksCompiled(const std::vector<uint8_t>& bytes);

void message(const std::string& file, const std::string& where, bool error, const std::string& text);
std::string recordWhere(int index);

// Every check of `check` that the script alone decides (labels, choices, values, keys, the paths through the
// story), printed as FILE:LINE messages. false when one of them is an error.
bool lintScript(const std::string& file, const LoadedTable& table);

// What check says of a text script being written, with its pictures, sprites and sounds looked for in its
// folder (the folder's fixed pictures and music are not): the findings on standard error, then the summary
// line when none is an error. false on an error. For morvane --watch, after each save.
bool checkScriptText(const std::string& path, std::string_view bytes);

}  // namespace scn
