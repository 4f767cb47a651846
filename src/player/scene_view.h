#pragma once
// What the scene view shows and which track plays once the steps (and the transitions they request) are over,
// followed from the records the steps act on. The place kept at exit and the arrival of --start are told in
// it; showSceneView puts it on the window again.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/scene_record.h"

namespace morvane {

class frmTextLoad;

struct SpriteShown {
    std::u16string name;  // as the record's CHR names it
    int16_t x = 0;
    bool operator==(const SpriteShown&) const = default;
};

struct SceneView {
    // What the view's surface holds under its sprites: its loaded picture, black after a fade-out (the loaded
    // picture stays, and a sprite clearing brings it back), or the picture a wipe-in drew over it.
    enum class Ground { Picture, Black, Wiped };
    std::u16string picture;  // the scene view's loaded picture, as the record names it; empty for none
    Ground ground = Ground::Picture;
    std::u16string wiped;    // Ground::Wiped: the picture wiped in
    // Drawn over the ground since, the latest last. The same sprite drawn again at the same x gives the same
    // pixels as when only its last drawing were made, so it is kept once, at its latest place.
    std::vector<SpriteShown> sprites;
    int music = 0;           // the scene track last started, 2 ... 10; 0 none
    bool operator==(const SceneView&) const = default;
};

// Sprites beyond these (drawn without a picture or a clearing between them) are let go, the oldest first.
inline constexpr size_t kMostSpritesKept = 8;

// The step that acted on record `acted` (after its jumps), and the transition it requested, done on view.
void followStep(SceneView& view, const SceneTableArray& table, int acted);

// What a player who reaches record target in the story (a step starts at it or jumps to it) sees before
// that step: the story walked from its first record with the flags given, through every choice, along the fewest steps to target. When no path
// reaches it (other flags, or no step leads there), the records before it in the table are followed in
// their order, and *walked is false.
SceneView viewOnArrival(const SceneTableArray& table, int sceneMax, int target, const std::array<int16_t, 256>& flags,
                        bool* walked = nullptr);

// The view put on the window: the scene view's picture, its fade or wipe, its sprites, then the track
// started from its beginning.
void showSceneView(frmTextLoad& form, const SceneView& view);

}  // namespace morvane

namespace morvane {

// The record a step acted on, shown again as that step left it and none of its commands done again: its
// choices waiting, or its text (a typed one whole, with its marker), and Snum where the step left it. The
// scene view is left as it is. A record without text keeps the marker of the line before it when marker.
void showPlacedRecord(frmTextLoad& form, int16_t record, bool marker);

}  // namespace morvane
