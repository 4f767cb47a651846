#include "platform/window/event_loop.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/window/hit_test.h"
#include "platform/window/compositor.h"
#include "platform/diagnostics.h"
#include "platform/window/host.h"
#include "platform/surface/surface.h"

namespace platform {

void EventLoop::setMainForm(Form& form) {
    main_ = &form;
    form.loop = this;
}

void EventLoop::addTimer(Timer& t) {
    timers_.push_back(&t);
    t.attach(this);
}

uint64_t EventLoop::now() const { return host_.nowMs(); }

uint64_t EventLoop::dueAfter(uint64_t from, int intervalMs) const {
    const uint64_t interval = uint64_t(std::max(intervalMs, 0));
    if (tickMicros_ == 0) return from + interval;
    // The system counts time in whole ticks: "now" is the last tick, and a timer's expiry is only
    // looked at on a tick. A due time in whole milliseconds lies less than 1 ms past its tick, so the
    // tick at or before it is the one it stands for.
    const uint64_t tick = tickMicros_;
    const uint64_t lastTick = from * 1000 / tick * tick;
    const uint64_t expiry = lastTick + std::max<uint64_t>(interval, kMinTimerIntervalMs) * 1000;
    const uint64_t firingTick = (expiry + tick - 1) / tick * tick;
    return (firingTick + 999) / 1000;
}

uint64_t EventLoop::nextDue() const {
    uint64_t next = std::numeric_limits<uint64_t>::max();
    if (heldSince_) return next;
    for (const Timer* t : timers_) {
        if (!t->enabled() || t->interval() <= 0 || t->due >= next) continue;
        if (t->idleWhen && t->idleWhen()) continue;
        next = t->due;
    }
    return next;
}

void EventLoop::holdTimers(bool hold) {
    if (hold == heldSince_.has_value()) return;
    if (hold) {
        heldSince_ = now();
        return;
    }
    const uint64_t held = now() - *heldSince_;
    heldSince_.reset();
    for (Timer* timer : timers_) timer->due += held;
}

void EventLoop::runDueTimers() {
    if (heldSince_) return;
    uint64_t t = now();
    // By index: a handler may enable or disable other timers while we go.
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* timer = timers_[i];
        if (!timer->enabled() || timer->interval() <= 0 || timer->due > t) continue;
        // A late timer fires once; missed ticks are not made up.
        timer->due = dueAfter(t, timer->interval());
        if (timer->onTimer) timer->onTimer();
    }
}

namespace {

bool isScreenshotKey(const InputEvent& e) { return e.key == KeyF12 || (e.key == KeyS && (e.shift & ShiftMaskAlt) != 0); }

}  // namespace

void EventLoop::dispatch(const InputEvent& e) {
    Form* target = e.form ? e.form : main_;
    if (!target) return;
    if (Form* modal = modalForm(); modal && modal != target && e.kind != InputEvent::Kind::Terminate) return;  // a modal window holds the input
    struct Depth {
        int& n;
        explicit Depth(int& d) : n(++d) {}
        ~Depth() { --n; }
    } depth(dispatching_);
    using K = InputEvent::Kind;
    const bool input = e.kind == K::MouseDown || e.kind == K::MouseUp || e.kind == K::MouseMove ||
                       e.kind == K::KeyDown || e.kind == K::Wheel;
    // The screenshot key goes by it: a picture of what the window shows, whatever is over the game.
    const bool screenshot = e.kind == K::KeyDown && isScreenshotKey(e);
    if (target == main_ && keyWatcher && (e.kind == K::KeyDown || e.kind == K::KeyUp)) keyWatcher(e);
    if (input && !screenshot && target == main_ && inputFilter && inputFilter(e, dispatching_ > 1)) return;

    switch (e.kind) {
    case InputEvent::Kind::MouseDown:
        pressed_ = hitTest(*target, e.x, e.y);
        pressedOnForm_ = pressed_ == nullptr;
        if (target->onPress) target->onPress();
        break;
    case InputEvent::Kind::MouseUp: {
        Control* hit = hitTest(*target, e.x, e.y);
        bool inside = e.x >= 0 && e.y >= 0 && e.x < target->clientWidth() && e.y < target->clientHeight();
        bool sameTarget = hit ? hit == pressed_ : pressedOnForm_ && inside;
        pressed_ = nullptr;
        pressedOnForm_ = false;
        // No handler of the game takes DblClick, so the second press of a double-click does nothing.
        if (!sameTarget || e.doubleClick) break;
        if (hit) {
            if (hit->onClick) hit->onClick();
        } else if (target->onClick) {
            target->onClick();
        }
        break;
    }
    case InputEvent::Kind::MouseMove: {
        if (target == main_) {
            mouseX = e.x;
            mouseY = e.y;
        }
        Control* hit = hitTest(*target, e.x, e.y);
        if (hit) {
            if (hit->onMouseMove) hit->onMouseMove();
        } else if (target->onMouseMove) {
            target->onMouseMove();
        }
        break;
    }
    case InputEvent::Kind::KeyDown:
        // The screenshot key (F12, or Alt+S as players of other engines know it) never reaches the game.
        if (target == main_ && isScreenshotKey(e)) {
            if (onScreenshotKey) onScreenshotKey();
            break;
        }
        if (target == main_ &&
            std::any_of(keyTakers.begin(), keyTakers.end(), [&](const auto& take) { return take(e.key, e.shift); }))
            break;
        if (target->keyPreview && target->onKeyDown) target->onKeyDown(e.key, e.shift);
        break;
    case InputEvent::Kind::Pad:
        if (target->onPad) target->onPad(e.pad);
        break;
    case InputEvent::Kind::KeyUp:  // the game's handlers take no key let go
        break;
    case InputEvent::Kind::Close:
        if (target == main_) {
            int cancel = 0;
            if (target->onUnload) target->onUnload(cancel);
            if (!cancel) host_.End(0);
        } else if (target->controlBox) {
            host_.unloadForm(*target);
        }
        break;
    case InputEvent::Kind::Terminate:
        if (onTerminate) onTerminate();
        host_.End(0);
        break;
    case InputEvent::Kind::Menu:
        if (e.item && e.item->enabled && e.item->onClick) e.item->onClick();
        break;
    case InputEvent::Kind::Wheel:  // the game has no use for the wheel
        break;
    }
}

void EventLoop::DoEvents() {
    host_.pump();
    while (!queue_.empty()) {
        InputEvent e = queue_.front();
        queue_.pop_front();
        dispatch(e);
    }
    runDueTimers();
    host_.present();
}

void EventLoop::runOnce() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    DoEvents();
}

void EventLoop::postTask(std::function<void()> task) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks_.push_back(std::move(task));
        wake = wake_;
    }
    if (wake) wake();
}

void EventLoop::setWakeUp(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    wake_ = std::move(wake);
}

}  // namespace platform
