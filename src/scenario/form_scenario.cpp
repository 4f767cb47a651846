// The scenario data methods of the main window: the label lookup, the compiled scenario, the flag file,
// the text script and the FLAG command. The byte and text work is done by the pure codecs; these methods
// only find the files and say what went wrong.

#include <algorithm>

#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/text/text_codec.h"
#include "platform/files/xdg.h"
#include "scenario/flag_codec.h"
#include "scenario/flag_command.h"
#include "scenario/scenario_codec.h"
#include "scenario/script_parser.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {

using platform::diagnostic;

std::string native(const std::u16string& path) { return platform::nativePath(platform::toPathBytes(path)); }

}  // namespace

int16_t frmTextLoad::SnumChange(std::u16string aString) {
    LabelMissing = false;
    const int target = labelTarget(SceneTable, aString);
    // Mended: the original searched on past the table's end when no record carried the label. The search
    // stops after record 1000 and the jump is not made: Snum stays where it was, and the caller decides how
    // its step goes on.
    if (target < 0) {
        diagnostic("record " + std::to_string(Snum) + ": no record from 1 to 1000 carries the label \"" +
                   platform::toUtf8(aString) + "\"; the jump to it is not made");
        LabelMissing = true;
        return Snum;
    }
    Snum = int16_t(target);
    return Snum;
}

void frmTextLoad::LoadScenario() {
    FilePath = programFolderText() + u"\\3RD.SCN";
    const std::string path = native(FilePath);
    // Opened as the original did, so a missing file is created empty.
    platform::ByteFile file(path);
    // Mended: a scenario that was a device (or a link to one) was read until memory ran out, and a FIFO
    // hung the start; only a regular file within the cap is read.
    std::string refused;
    if (!file.ok()) refused = file.error();
    else if (file.size() > platform::kScenarioCap.bytes)
        refused = platform::overCapText(path, file.size(), platform::kScenarioCap);
    std::vector<uint8_t> bytes;
    if (refused.empty()) bytes = file.read(size_t(file.size()));
    if (bytes.empty()) {
        // The original's behaviour for a missing file: an empty table, and the program still starts.
        diagnostic(refused.empty() ? path + " is missing or empty: the game has no scenes"
                                   : refused + "; the game has no scenes");
        decodeScenario(bytes, SceneTable, SceneMax);
        return;
    }
    ScenarioDecodeReport report = decodeScenario(bytes, SceneTable, SceneMax);
    std::string problems = report.describe();
    if (!problems.empty()) diagnostic(path + ": " + problems);
}

void frmTextLoad::LoadFlags() {
    for (FlagNo = 0; FlagNo <= 255; ++FlagNo) Flags[size_t(FlagNo)] = 0;
    FilePath = programFolderText() + u"\\QUVSAVE0.SAV";
    const std::string path = native(FilePath);
    const std::string& fallback = paths_.flagFallback;
    std::vector<uint8_t> bytes;
    std::optional<int64_t> folderTime;  // of a flag file in the game folder
    if (!paths_.flagsInFallback) {
        // Temporaries of saves that were cut short (the process killed between writing and renaming) would
        // otherwise pile up in the game folder.
        if (int removed = platform::removeStaleTemporaries(path))
            diagnostic("removed " + std::to_string(removed) + " temporary file(s) left beside " + path +
                       " by saves that were cut short");
        folderTime = platform::regularFileTime(path);
        platform::ByteFile file(path);  // creates a missing file, as the original did
        // The save replaces the file through a temporary beside it, so the folder itself must be writable.
        const std::string folder = platform::toPathBytes(programFolderText());
        if (!fallback.empty() && (!file.writable() || !platform::folderWritable(folder))) {
            paths_.flagsInFallback = true;
            diagnostic("the game folder " + folder + " cannot be written; the flags are kept in " + fallback);
        } else if (!file.ok()) {
            diagnostic(file.error() + "; the flags start off");
        }
        bytes = file.read(size_t(std::min<uint64_t>(file.size(), kFlagFileSize)));
    }
    // The flags saved in the user's data folder count when the game folder has none or older ones.
    const std::optional<int64_t> fallbackTime =
        fallback.empty() ? std::nullopt : platform::regularFileTime(fallback);
    if (fallbackTime && (!folderTime || *fallbackTime > *folderTime)) {
        platform::FileError error;
        if (auto saved = platform::readFile(fallback, platform::kFlagFileCap, &error)) {
            bytes = std::move(*saved);
            if (bytes.size() > kFlagFileSize) bytes.resize(kFlagFileSize);
        } else {
            diagnostic(error.text + "; the flags of the game folder are used");
        }
    }
    decodeFlags(bytes, Flags);
    FlagNo = 256;  // where the original's loop left it
}

std::array<int16_t, 256> frmTextLoad::flagsToSave() const {
    std::array<int16_t, 256> out = Flags;
    for (const RunOnlyFlag& f : RunOnlyFlags)
        if (out[size_t(f.flag)] == f.runValue) out[size_t(f.flag)] = f.fileValue;
    return out;
}

bool frmTextLoad::SaveFlags() {
    FilePath = programFolderText() + u"\\QUVSAVE0.SAV";
    const std::string path = native(FilePath);
    const std::string& fallback = paths_.flagFallback;
    std::string error;
    FlagNo = 256;
    if (!paths_.flagsInFallback) {
        // Mended: the original wrote the flag file in place; a crash or a full disk left half a file. The new
        // file is written beside it and renamed over it, keeping whatever followed the first 492 bytes.
        std::vector<uint8_t> old = platform::readFile(path).value_or(std::vector<uint8_t>{});
        const bool saved = platform::replaceFileAtomically(path, encodeFlags(flagsToSave(), old), &error);
        if (saved) return true;
        if (fallback.empty()) {
            diagnostic("the flags were not saved: " + error);
            return false;
        }
        paths_.flagsInFallback = true;
        diagnostic("the flags cannot be saved in the game folder (" + error + "); they are kept in " + fallback);
    }
    const std::string folder = fallback.substr(0, fallback.rfind('/'));
    std::vector<uint8_t> old = platform::readFile(fallback).value_or(platform::readFile(path).value_or(
        std::vector<uint8_t>{}));
    const bool saved = platform::makeFolders(folder, &error) &&
                       platform::replaceFileAtomically(fallback, encodeFlags(flagsToSave(), old), &error);
    if (!saved) diagnostic("the flags were not saved: " + error);
    return saved;
}

void frmTextLoad::ParseScript(const std::u16string& path) {
    const std::string file = native(path);
    platform::FileError error;
    const auto bytes = platform::readFile(file, platform::kScenarioCap, &error);
    if (!bytes) {
        // The original stopped with a run-time error here; the table is left as it is.
        diagnostic("cannot read the script " + file + " (" + error.text + "); the scene table is not changed by it");
        return;
    }
    ScriptReading reading;
    ParseReport report = parseScriptBytes(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                          SceneTable, SceneMax, Snum, PicExt, &reading);
    noteUtf8Script(file, reading);
    std::string problems = report.describe(file);
    if (!problems.empty()) diagnostic(problems);
}

void frmTextLoad::noteUtf8Script(const std::string& file, const ScriptReading& reading) {
    if (reading.charset != ScriptCharset::Utf8 || Utf8ScriptNoted) return;
    Utf8ScriptNoted = true;
    diagnostic(file + " is UTF-8 text, so it is read as UTF-8 (a script in CP932 is read as CP932)");
}

void frmTextLoad::DoFlag() { DoFlag(parseFlagCommand(SceneTable(Snum).Flag).evaluate(Flags)); }

void frmTextLoad::DoFlag(const FlagAction& action) {
    if (action.flag >= 0) FlagNo = int16_t(action.flag);
    switch (action.kind) {
    case FlagAction::Set:
        Flags[size_t(action.flag)] = action.value;
        break;
    case FlagAction::Jump:
        Snum = SnumChange(action.label);
        break;
    case FlagAction::None:
        break;
    case FlagAction::Invalid:
        // Mended: the original indexed the flags with whatever the text gave; such a command is ignored.
        diagnostic("record " + std::to_string(Snum) + ": FLAG \"" + platform::toUtf8(SceneTable(Snum).Flag) +
                   "\" is ignored: " + action.reason);
        break;
    }
}

}  // namespace morvane
