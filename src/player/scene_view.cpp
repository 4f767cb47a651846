#include "player/scene_view.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "player/choice_text.h"
#include "player/step_plan.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {

constexpr int kTransitionSteps = 16;

void clearSprites(SceneView& view, SceneView::Ground ground) {
    view.ground = ground;
    view.wiped.clear();
    view.sprites.clear();
}

// One state of the walk: where the next step starts, the flags it starts with, and the step that led here.
struct WalkNode {
    int snum;
    std::array<int16_t, 256> flags;
    int from;   // the node this one was reached from; -1 for the first
    int acted;  // the record the step from there acted on
};

// The node indexes from the first to `last`.
std::vector<int> pathTo(const std::vector<WalkNode>& nodes, int last) {
    std::vector<int> path;
    for (int n = last; n >= 0; n = nodes[size_t(n)].from) path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

void followStep(SceneView& view, const SceneTableArray& table, int acted) {
    const SceneRecord& record = table(acted);
    const RecordPlay play = playOf(record);
    // The steps' order: screen command (which ends the step), pictures, sprite clearing, sprite, music.
    switch (play.screen) {
    case ScreenCommand::Clear:
        view.picture.clear();
        clearSprites(view, SceneView::Ground::Picture);
        return;
    case ScreenCommand::FadeOut:
        clearSprites(view, SceneView::Ground::Black);
        return;
    case ScreenCommand::WipeIn:
        clearSprites(view, SceneView::Ground::Wiped);
        view.wiped = record.Grp;
        return;
    default:
        break;
    }
    if (acted <= 1 || !record.Grp.empty()) {
        view.picture = record.Grp;
        clearSprites(view, SceneView::Ground::Picture);
    }
    if (record.ChrGclsOn == -1) clearSprites(view, SceneView::Ground::Picture);
    if (record.ChrOn == -1) {
        const SpritePlace place = spritePlace(record.Chr);
        if (place.x) {
            const SpriteShown sprite{place.name, *place.x};
            std::erase(view.sprites, sprite);
            view.sprites.push_back(sprite);
            if (view.sprites.size() > kMostSpritesKept) view.sprites.erase(view.sprites.begin());
        }
    }
    if (play.music != 0) view.music = play.music;
}

SceneView viewOnArrival(const SceneTableArray& table, int sceneMax, int target, const std::array<int16_t, 256>& flags,
                        bool* walked) {
    if (walked) *walked = true;
    // A round begins at record 1 (0 after the staff roll) with a cleared view in silence.
    if (target <= 1) return {};
    const int last = std::min<int>(sceneMax, SceneTableArray::kLast);
    // Breadth first from the first record of a game; each record is entered once, with the flags of the first
    // path that reached it, so every path followed is one the player can take.
    std::vector<WalkNode> nodes{{1, flags, -1, -1}};
    std::vector<bool> entered(size_t(SceneTableArray::kLast) + 2, false);
    entered[1] = true;
    std::optional<int> reached;
    for (size_t at = 0; at < nodes.size() && !reached; ++at) {
        const WalkNode node = nodes[at];
        if (node.snum < 0 || node.snum > last) continue;
        const StepPlan plan = planStep(table, node.snum, node.flags);
        // A jump to the target's label: the step from here plays it.
        if (plan.missing == StepPlan::NoLabelMissing && plan.acted == target) {
            reached = int(at);
            break;
        }
        if (plan.endFade) continue;  // the story ends here: the staff roll and the next round follow
        std::array<int16_t, 256> after = node.flags;
        if (plan.flag && plan.flag->kind == FlagAction::Set) after[size_t(plan.flag->flag)] = plan.flag->value;
        std::vector<int> nexts;
        if (plan.missing == StepPlan::NoLabelMissing && plan.play.choices) {
            const SceneRecord& record = table(plan.acted);
            for (const std::u16string* choice : {&record.Select1, &record.Select2, &record.Select3})
                if (!choice->empty()) nexts.push_back(labelTarget(table, splitAtBar(*choice).target));
        } else {
            nexts.push_back(plan.next);
        }
        for (int next : nexts) {
            if (next < 0 || next > SceneTableArray::kLast + 1 || entered[size_t(next)]) continue;
            entered[size_t(next)] = true;
            nodes.push_back({next, after, int(at), plan.missing == StepPlan::NoLabelMissing ? plan.acted : -1});
            if (next == target) {
                reached = int(nodes.size()) - 1;
                break;
            }
        }
    }
    SceneView view;
    if (walked) *walked = reached.has_value();
    if (reached) {
        for (int n : pathTo(nodes, *reached))
            if (nodes[size_t(n)].acted >= 0) followStep(view, table, nodes[size_t(n)].acted);
        return view;
    }
    for (int record = 1; record < std::min(target, last + 1); ++record) followStep(view, table, record);
    return view;
}

void showSceneView(frmTextLoad& form, const SceneView& view) {
    form.MainPicture.LoadPicture(view.picture);
    // The fade and the wipe as the transition engine runs them, all their steps at once.
    if (view.ground != SceneView::Ground::Picture) {
        const bool wipe = view.ground == SceneView::Ground::Wiped;
        if (wipe) form.Master.LoadPicture(view.wiped);
        platform::PictureBox& source = wipe ? form.Master : form.MainPicture;
        for (form.FadeStep = 0; form.FadeStep < kTransitionSteps; ++form.FadeStep)
            form.PatternStep(source.hDC(), form.MainPicture.hDC(), wipe);
        form.FadeStep = 0;
    }
    for (const SpriteShown& sprite : view.sprites) {
        form.LoadSpritePair(sprite.name, form.PicExt, form.Picture2, form.Picture3);
        form.DrawSprite(form.MainPicture, form.Picture2, form.Picture3, sprite.x, 0);
    }
    form.MainPicture.Refresh();
    if (view.music >= 2 && view.music <= 10) form.SceneMusic(int16_t(view.music));
}

}  // namespace morvane
