#include "app/place_keeping.h"

#include <set>

#include "backends/adapters.h"
#include "extras/place_file.h"
#include "platform/diagnostics.h"
#include "platform/text/text_codec.h"
#include "player/shown_text.h"
#include "player/step_plan.h"

namespace morvane {

namespace {

using platform::fromUtf8;
using platform::toUtf8;

const char* groundName(SceneView::Ground ground) {
    switch (ground) {
    case SceneView::Ground::Black: return "black";
    case SceneView::Ground::Wiped: return "wiped";
    default: return "picture";
    }
}

// A record's place: its passage's label and its offset from the record a jump to the label lands on; before
// the first label, its number.
extras::Place placeOfRecord(const SceneTableArray& table, int record) {
    extras::Place place;
    place.record = record;
    const std::u16string label = passageLabel(table, int16_t(record));
    place.label = toUtf8(label);
    place.offset = label.empty() ? record : record - labelTarget(table, label);
    return place;
}

// The record the place names in this scenario; -1 when it names none (its label is gone, or its passage no
// longer reaches that far).
int recordOfPlace(const frmTextLoad& form, const extras::Place& place) {
    const std::u16string label = fromUtf8(place.label);
    const int record = label.empty() ? place.offset : labelTarget(form.SceneTable, label) + place.offset;
    if ((!label.empty() && labelTarget(form.SceneTable, label) < 0) || record < 0 ||
        record > std::min<int>(form.SceneMax, SceneTableArray::kLast))
        return -1;
    return passageLabel(form.SceneTable, int16_t(record)) == label ? record : -1;
}

// The scene view the place describes, when every picture and sprite it names is one the scenario names.
std::optional<SceneView> viewOfPlace(const frmTextLoad& form, const extras::Place& place) {
    std::set<std::u16string> pictures{u""}, sprites;
    for (int i = SceneTableArray::kFirst; i <= SceneTableArray::kLast; ++i) {
        const SceneRecord& record = form.SceneTable(i);
        pictures.insert(record.Grp);
        if (record.ChrOn == -1) sprites.insert(spritePlace(record.Chr).name);
    }
    SceneView view;
    view.picture = fromUtf8(place.picture);
    view.ground = place.ground == "black"   ? SceneView::Ground::Black
                  : place.ground == "wiped" ? SceneView::Ground::Wiped
                                            : SceneView::Ground::Picture;
    view.wiped = fromUtf8(place.wiped);
    view.music = place.music;
    if (!pictures.count(view.picture) || !pictures.count(view.wiped)) return std::nullopt;
    for (const extras::Place::Sprite& sprite : place.sprites) {
        view.sprites.push_back({fromUtf8(sprite.name), int16_t(sprite.x)});
        if (!sprites.count(view.sprites.back().name)) return std::nullopt;
    }
    return view;
}

// As the title's click and the fade after it leave the game, without either: the opening's timer stops, its
// music is closed and the scene view takes its place.
void skipOpening(frmTextLoad& form) {
    form.Timer3.setEnabled(false);
    form.OpeningFrame = 0;
    form.TitlePhase = kTitleOff;
    form.StopOpening();
    form.CentreSceneView();
}

}  // namespace

std::string placeFilePath(const GamePaths& paths) {
    const std::string& flags = paths.flagFallback;
    return flags.empty() ? std::string() : flags.substr(0, flags.rfind('/')) + "/place.ini";
}

void PlaceKeeper::at(int record, const std::string&) {
    followStep(view_, form_.SceneTable, record);
    record_ = record;
    finished_ = false;
}

void PlaceKeeper::shown(const extras::ShownText& text) {
    // The staff roll: the story is over, and the next round starts from a cleared view in silence.
    if (text.kind != "credits") return;
    view_ = SceneView{};
    finished_ = true;
}

void PlaceKeeper::closing() {
    if (path_.empty()) return;
    const bool endFade = form_.FadeMode == kEndFadeRequest || form_.FadeMode == kEndFading;
    std::string error;
    if (finished_ || endFade || form_.EndingPhase != kEndingOff) {
        if (!extras::forgetPlace(path_, &error)) platform::diagnostic(error + "; --continue will show the old place");
        return;
    }
    if (record_ < 0) return;  // the story was not entered: the place from before stays
    extras::Place place = placeOfRecord(form_.SceneTable, record_);
    place.instant = form_.mnuTxtSpeed.checked;
    place.marker = form_.CharPos != 0;  // complete, or being typed: shown whole again
    place.picture = toUtf8(view_.picture);
    place.ground = groundName(view_.ground);
    place.wiped = view_.ground == SceneView::Ground::Wiped ? toUtf8(view_.wiped) : std::string();
    for (const SpriteShown& sprite : view_.sprites) place.sprites.push_back({toUtf8(sprite.name), sprite.x});
    place.music = view_.music;
    if (!extras::writePlace(path_, place, &error)) platform::diagnostic("the place was not saved: " + error);
}

bool continueFromPlace(frmTextLoad& form, PlaceKeeper& keeper, const std::string& path) {
    const std::string opening = "; the game starts from its opening";
    if (path.empty()) {
        platform::diagnostic("--continue: no place is kept without a data folder (XDG_DATA_HOME or HOME)" + opening);
        return false;
    }
    std::string why;
    const std::optional<extras::Place> place = extras::readPlace(path, platform::parseIni, &why);
    if (!place) {
        platform::diagnostic("--continue: no place to continue from: " + why + opening);
        return false;
    }
    const int record = recordOfPlace(form, *place);
    const std::optional<SceneView> view = record < 0 ? std::nullopt : viewOfPlace(form, *place);
    if (!view) {
        const std::string where = place->label.empty() ? "record " + std::to_string(place->offset)
                                                       : "\"" + place->label + "\" + " + std::to_string(place->offset);
        platform::diagnostic("--continue: the place left (" + where + ") is not in the scenario as it is now" +
                             opening);
        return false;
    }
    skipOpening(form);
    form.mnuTxtSpeed.checked = place->instant;
    showSceneView(form, *view);
    keeper.startFrom(*view);
    showPlacedRecord(form, int16_t(record), place->marker);
    return true;
}

void startAtRecord(frmTextLoad& form, PlaceKeeper* keeper, int record) {
    skipOpening(form);
    bool walked = true;
    const SceneView view = viewOnArrival(form.SceneTable, form.SceneMax, record, form.Flags, &walked);
    if (!walked)
        platform::diagnostic("--start: no path from the first record reaches record " + std::to_string(record) +
                             " with these flags; the scene view shows what the records before it in the table set");
    showSceneView(form, view);
    if (keeper) keeper->startFrom(view);
    form.Snum = int16_t(record);
    form.NextScene();
}

}  // namespace morvane
