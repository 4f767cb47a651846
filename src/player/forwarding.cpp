#include "player/forwarding.h"

#include <algorithm>

#include "platform/text/text_codec.h"
#include "platform/window/host.h"
#include "player/scene_guards.h"
#include "player/step_plan.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {

// The most steps one late tick makes up for.
constexpr uint64_t kMostStepsATick = 4;
// Room between the mark and the "▼" marker's place and the text window's lower edge.
constexpr int kMarkRoom = 2;

}  // namespace

void Forwarding::keyDown(int key) {
    switch (key) {
    case platform::KeyControl:
        // The key's repeats while held change nothing.
        if (ctrlHeld_) return;
        ctrlHeld_ = true;
        if (skip_ == Skip::Off) {
            skip_ = Skip::Arming;
            armedAt_ = form_.host().nowMs();
        }
        break;
    case platform::KeyTab:
        if (tabHeld_) return;
        tabHeld_ = true;
        skip_ = skipping() ? Skip::Off : Skip::On;
        lastStep_ = form_.host().nowMs();
        break;
    case platform::KeyA:
        if (autoKeyHeld_) return;
        autoKeyHeld_ = true;
        auto_ = !auto_;
        readySince_.reset();
        break;
    default:
        // Ctrl with another key (Ctrl+C copies) is no skip.
        if (skip_ == Skip::Arming) skip_ = Skip::Off;
        break;
    }
    sync();
}

void Forwarding::keyUp(int key) {
    if (key == platform::KeyControl) {
        ctrlHeld_ = false;
        if (skip_ == Skip::Arming || skip_ == Skip::Held) skip_ = Skip::Off;
    }
    if (key == platform::KeyTab) tabHeld_ = false;
    if (key == platform::KeyA) autoKeyHeld_ = false;
    sync();
}

void Forwarding::pressed() {
    auto_ = false;
    if (skip_ == Skip::On) skip_ = Skip::Off;
    sync();
}

void Forwarding::tick() {
    const uint64_t now = form_.host().nowMs();
    if (skip_ == Skip::Arming && now - armedAt_ >= kHoldMs) {
        skip_ = Skip::Held;
        lastStep_ = now - kStepMs;
    }
    if (skipping()) {
        if (inGame()) {
            const uint64_t steps = std::clamp<uint64_t>((now - lastStep_) / kStepMs, 1, kMostStepsATick);
            for (uint64_t n = 0; n < steps && skipStep(); ++n) {
            }
        }
        lastStep_ = now;
    } else if (auto_) {
        autoStep(now);
    }
    sync();
}

bool Forwarding::inGame() const {
    return !form_.Timer3.enabled() && form_.TitlePhase == kTitleOff && form_.EndingPhase == kEndingOff &&
           form_.host().loop().modalForm() == nullptr;
}

void Forwarding::finishStep() {
    // Through the timer's handler, as its ticks would type it, so whatever watches the ticks sees each one.
    const std::function<void()>& type = form_.Timer1.onTimer;
    for (int32_t guard = 0; form_.CharPos >= 1 && guard <= 70000 && type; ++guard) type();
    if (form_.FadeMode != kFadeIdle) form_.CutTransition();
}

bool Forwarding::nextTextUnread() const {
    const StepPlan plan = planStep(form_.SceneTable, form_.Snum, form_.Flags);
    if (!plan.play.text || plan.missing != StepPlan::NoLabelMissing) return false;
    return !form_.extras().isRead(platform::toUtf8(form_.SceneTable(int16_t(plan.acted)).Text));
}

bool Forwarding::nextIsEnd() const { return planStep(form_.SceneTable, form_.Snum, form_.Flags).endMarker; }

void Forwarding::stopSkip() {
    skip_ = Skip::Off;
    sync();
}

bool Forwarding::skipStep() {
    finishStep();
    if (form_.FadeMode != kFadeIdle) return false;
    if (form_.ChoiceWait == -1 || form_.Snum > SceneTableArray::kLast || nextIsEnd()) {
        stopSkip();
        return false;
    }
    if (form_.extras().forwarding.skip == extras::SkipWhat::Read && nextTextUnread()) {
        // The first text not read before plays as it always does, typed and with its sounds.
        stopSkip();
        form_.Form_Click();
        return false;
    }
    quiet_ = true;
    form_.Form_Click();
    quiet_ = false;
    finishStep();
    if (form_.ChoiceWait == -1) {
        stopSkip();
        return false;
    }
    return true;
}

void Forwarding::autoStep(uint64_t now) {
    if (!inGame() || form_.CharPos >= 1 || form_.FadeMode != kFadeIdle || form_.Snum > SceneTableArray::kLast) {
        readySince_.reset();
        return;
    }
    if (form_.ChoiceWait == -1 || nextIsEnd()) {
        auto_ = false;
        return;
    }
    if (!readySince_) readySince_ = now;
    const size_t characters = form_.recordText(int16_t(form_.Snum - 1)).size();
    if (now - *readySince_ < form_.extras().forwarding.autoDelayMs(characters)) return;
    // With speech on, the line is heard out too; its end is looked at tick by tick, never waited for.
    if (form_.extras().speaking()) return;
    readySince_.reset();
    form_.Form_Click();
    if (form_.ChoiceWait == -1) auto_ = false;
}

void Forwarding::sync() {
    const bool on = skip_ != Skip::Off || auto_;
    if (form_.TimerForward.enabled() != on) form_.TimerForward.setEnabled(on);
    showMark();
}

void Forwarding::showMark() {
    const platform::PictureBox& window = form_.Picture1;
    std::u16string text = skipping() ? u"SKIP" : auto_ ? u"AUTO" : u"";
    if (!inGame() || !window.visible()) text.clear();
    const int inside = window.clientOffset();
    form_.host().showMark(std::move(text), window.left() + inside + form_.Label1.left() - kMarkRoom,
                          window.top() + window.height() - inside - kMarkRoom);
}

}  // namespace morvane
