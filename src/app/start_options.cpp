#include "app/start_options.h"

#include <algorithm>

#include "app/place_keeping.h"
#include "app/speech_option.h"
#include "platform/files/files.h"
#include "platform/window/host.h"
#include "platform/text/text_codec.h"
#include "extras/read_state.h"
#include "extras/text_hook.h"
#include "extras/websocket_hook.h"
#include "backends/adapters.h"
#include "scenario/script_parser.h"

namespace morvane {

namespace {

// The record a start names: a number is the record itself; a label the record a jump to it lands on.
int startRecord(const frmTextLoad& form, const std::string& start, std::string& error) {
    if (std::all_of(start.begin(), start.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const long n = start.size() > 4 ? -1 : std::stol(start);
        if (n >= 0 && n <= std::min<int>(form.SceneMax, SceneTableArray::kLast)) return int(n);
        error = "--start " + start + ": the scenario has records 0 to " + std::to_string(form.SceneMax);
        return -1;
    }
    // Scripts store labels upper-cased and trimmed, so the label is also tried as a script would write it.
    const std::u16string given = platform::fromUtf8(start), label = trimBlanks(upperCase(given));
    for (const std::u16string& l : {given, label})
        for (int i = 1; i < SceneTableArray::kLast; ++i)
            if (form.SceneTable(i).Label == l) return i + 1;
    error = "--start " + start + ": no record from 1 on carries the label \"" + platform::toUtf8(label) + "\"";
    return -1;
}

}  // namespace

bool applyStartOptions(frmTextLoad& form, const Options& options, std::string& error,
                       std::vector<platform::WebSocketServer*>* begin) {
    // Before the first step, which --start below may already play.
    const auto format = options.textHookPlain.value_or(false) ? extras::TextHookFormat::Plain : extras::TextHookFormat::Json;
    const auto text = options.textHookOriginal.value_or(false) ? extras::TextHookText::Original : extras::TextHookText::Shown;
    for (const std::string& target : options.textHook.value_or(std::vector<std::string>{})) {
        if (target == "none") continue;
        if (extras::isWebSocketTarget(target)) {
            std::string unused;
            if (const auto settings = extras::webSocketSettings(target, unused)) {
                auto server = platform::startWebSocketServer(*settings);
                if (begin) begin->push_back(server.get());
                else server->begin();
                form.extras().observe(std::make_unique<extras::WebSocketHook>(std::move(server), format, text));
            }
            continue;
        }
        platform::Host& host = form.host();
        form.extras().observe(std::make_unique<extras::TextHook>(
            target, format, [&host](const std::string& line) { host.setClipboardText(line); }, text));
    }
    // The read state, kept beside the flags' own place in the data folder (for this run only without one).
    form.extras().useReadState(std::make_unique<extras::ReadState>(extras::readStatePathBeside(form.paths().flagFallback),
                                                                   platform::toPathBytes(form.paths().programFolder)));
    if (options.skip) form.extras().forwarding.skip = *extras::parseSkipWhat(*options.skip);
    if (options.autoDelay) extras::parseAutoDelay(*options.autoDelay, form.extras().forwarding);
    useSpeech(form, options);
    for (auto [flag, on] : options.runFlags) {
        const int16_t value = on ? -1 : 0;
        form.RunOnlyFlags.push_back({flag, form.Flags[size_t(flag)], value});
        form.Flags[size_t(flag)] = value;
    }
    if (options.continuePlace.value_or(false) && options.start) {
        error = "--continue and --start each name a place to begin at; give one of them";
        return false;
    }
    // The place is kept at every exit, whatever this run was started with.
    const std::string placePath = placeFilePath(form.paths());
    // What a save killed in the middle left beside it (the place itself is whole, old or new).
    if (!placePath.empty()) platform::removeStaleTemporaries(placePath);
    auto keeping = std::make_unique<PlaceKeeper>(form, placePath);
    PlaceKeeper& keeper = *keeping;
    form.extras().observe(std::move(keeping));
    if (options.continuePlace.value_or(false)) {
        continueFromPlace(form, keeper, placePath);  // else, said why, the opening as always
        return true;
    }
    if (!options.start) return true;
    const int record = startRecord(form, *options.start, error);
    if (record < 0) return false;
    startAtRecord(form, &keeper, record);
    return true;
}

}  // namespace morvane
