#include "shell/script_watch.h"

#include <algorithm>

#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/window/host.h"
#include "platform/text/text_codec.h"
#include "scenario/script_parser.h"
#include "scenario/script_text.h"

namespace morvane {

namespace {

using platform::diagnostic;

// The record on screen: Snum while choices wait on it, else the one the last step played.
struct Place {
    int record;
    std::u16string label;  // of the passage it belongs to (the last labelled record before it)
    int offset;            // its place after the record a jump to that label lands on
};

Place placeOf(const frmTextLoad& form) {
    const int current = std::max(0, form.ChoiceWait == -1 ? int(form.Snum) : form.Snum - 1);
    for (int k = std::min(current - 1, SceneTableArray::kLast); k >= 1; --k)
        if (!form.SceneTable(k).Label.empty()) return {current, form.SceneTable(k).Label, current - (k + 1)};
    return {current, u"", 0};
}

}  // namespace

void reloadScript(frmTextLoad& form, const std::string& path, const ScriptCheck& check) {
    platform::FileError error;
    const auto bytes = platform::readFile(path, platform::kScenarioCap, &error);
    if (!bytes) {
        diagnostic("cannot read the script " + path + " (" + error.text + "); the story goes on as it was");
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // The compiled file, which the name also reaches where no text script is, holds zero bytes; a script none.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if (platform::nativePath(folder + "3RD.SCN") == path && isCompiledScenario(text)) return;
    // Mended: a script saved with a NUL byte or as UTF-16 was passed over in silence, the old one playing on.
    if (const auto nul = std::find(bytes->begin(), bytes->end(), uint8_t(0)); nul != bytes->end()) {
        const bool utf16 = bytes->size() >= 2 && (((*bytes)[0] == 0xff && (*bytes)[1] == 0xfe) ||
                                                  ((*bytes)[0] == 0xfe && (*bytes)[1] == 0xff));
        const std::string line = std::to_string(1 + std::count(bytes->begin(), nul, uint8_t('\n')));
        diagnostic(path + (utf16 ? ": it is saved as UTF-16" : ":" + line + ": it holds a NUL byte") +
                   ", which a script cannot (save it as UTF-8 or Shift_JIS); the story goes on as it was");
        return;
    }
    auto table = std::make_unique<SceneTableArray>();
    int16_t sceneMax = 0, snum = 0;
    ScriptReading reading;
    const ParseReport report = parseScriptBytes(text, *table, sceneMax, snum, form.PicExt, &reading);
    form.noteUtf8Script(path, reading);
    if (check) check(path, text);
    const std::string problems = check ? std::string() : report.describe(path);
    if (!problems.empty()) diagnostic(problems);
    // A word of letters before a colon looks like a key; comments and prose do not.
    const auto keyLike = [](const std::u16string& k) {
        return std::all_of(k.begin(), k.end(), [](char16_t c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
        });
    };
    for (const ParseReport::UnknownKey& u : report.unknownKeys)
        if (!check && u.colon && keyLike(u.key))
            diagnostic(path + ":" + std::to_string(u.line) + ": warning: the key \"" + platform::toUtf8(u.key) +
                       "\" is not one the script knows, so the line is skipped");

    const Place place = placeOf(form);
    form.SceneTable = *table;
    form.SceneMax = sceneMax;
    if (form.Timer3.enabled() || form.TitlePhase != kTitleOff || form.EndingPhase != kEndingOff) {
        diagnostic("read " + path + " again; the opening or the staff roll runs, so the new script plays from the "
                   "next round on");
        return;
    }
    int record = place.record;
    std::string where = "record " + std::to_string(record);
    if (!place.label.empty()) {
        for (int i = 1; i < SceneTableArray::kLast; ++i) {
            if (form.SceneTable(i).Label != place.label) continue;
            record = i + 1 + place.offset;
            where = "\"" + platform::toUtf8(place.label) + "\" + " + std::to_string(place.offset) + ", record " +
                    std::to_string(record);
            break;
        }
    }
    record = std::clamp(record, 0, std::min<int>(sceneMax, SceneTableArray::kLast));
    // Whatever was being typed or faded is given up: the record starts afresh.
    form.CharPos = 0;
    form.TypingPos = 0;
    form.FadeMode = kFadeIdle;
    form.FadeStep = 0;
    form.ChoiceWait = 0;
    form.Snum = int16_t(record);
    diagnostic("read " + path + " again (" + std::to_string(sceneMax + 1) + " records, 0 ... " + std::to_string(sceneMax) +
               "); playing " + where);
    form.NextScene();
}

ScriptWatch::ScriptWatch(frmTextLoad& form, const std::string& folder, ScriptCheck check)
    : form_(form), folder_(folder), check_(std::move(check)) {
    watch_ = std::make_unique<platform::FileWatch>(folder, "3rd.scn", [this] {
        // Editors write a file in several steps; one reload for what has arrived when the loop gets to it.
        if (pending_.exchange(true)) return;
        form_.host().loop().postTask([this] {
            pending_ = false;
            reloadScript(form_, platform::nativePath(folder_ + "/3rd.scn"), check_);
        });
    });
}

}  // namespace morvane
