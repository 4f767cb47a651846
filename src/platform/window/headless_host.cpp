/*
 * Drives the event loop without a window, on a clock that advance() moves from one due timer to
 * the next, with the audio system moved by the same amounts. Input helpers either dispatch an
 * event at once or post it to the queue for a later round of the loop. Message boxes and modal
 * forms take their replies from one shared queue of scripted answers. Shown boxes, opened
 * addresses and presents are recorded for the caller to inspect.
 */
#include "platform/window/headless_host.h"

#include "platform/audio/audio_system.h"
#include "platform/window/compositor.h"

namespace platform {

// The services have already been moved into the Host base when the body runs, so the audio system
// is given audioServices_ and not the parameter.
HeadlessHost::HeadlessHost(bool recordAudio, const std::string& soundfont, ToolkitServices services)
    : Host(std::move(services)) {
    AudioOptions options;
    options.output = recordAudio ? AudioOptions::Output::Recording : AudioOptions::Output::Silent;
    options.soundfont = soundfont;
    audio_ = std::make_unique<AudioSystem>(options, audioServices_);
}

HeadlessHost::~HeadlessHost() = default;

MediaControl& HeadlessHost::media() { return audio_->media(); }
AudioSystem& HeadlessHost::audio() { return *audio_; }

// Counts a present only if the form changed since the last one; several changes in between count
// once.
void HeadlessHost::present() {
    Form* form = loop_.mainForm();
    if (form && form->changeCount != lastPresentedChange_) {
        lastPresentedChange_ = form->changeCount;
        ++presents;
    }
}

// Stops at each due time so that handlers see the exact moment. With an exact 50 ms timer due at
// 30, advance(100) from 0 fires it at 30 and 80, then moves on to 100.
void HeadlessHost::advance(uint64_t ms) {
    const uint64_t target = now_ + ms;
    for (;;) {
        loop_.runOnce();
        uint64_t due = loop_.nextDue();
        if (due > target) break;
        // A timer already due needs no time to pass; the next round runs it at the present moment.
        if (due > now_) {
            audio_->advance(uint32_t(due - now_));
            now_ = due;
        }
    }
    if (target > now_) {
        audio_->advance(uint32_t(target - now_));
        now_ = target;
    }
    // One more round at the target time, for work that became pending since the last one.
    loop_.runOnce();
}

void HeadlessHost::waitForWork() {
    uint64_t due = loop_.nextDue();
    if (due == UINT64_MAX) {
        // Nothing will ever happen again without input: end instead of spinning.
        End(0);
    }
    if (due > now_) advance(due - now_);
}

namespace {
InputEvent mouse(InputEvent::Kind kind, int x, int y) {
    InputEvent e{kind};
    e.x = x;
    e.y = y;
    return e;
}
}  // namespace

// Press and release share one point, so dispatch normally finds the same target for both and
// raises its click. Nothing is queued and no timers run.
void HeadlessHost::click(int x, int y) {
    loop_.dispatch(mouse(InputEvent::Kind::MouseDown, x, y));
    loop_.dispatch(mouse(InputEvent::Kind::MouseUp, x, y));
    present();
}

void HeadlessHost::move(int x, int y) {
    loop_.dispatch(mouse(InputEvent::Kind::MouseMove, x, y));
    present();
}

void HeadlessHost::key(int keyCode, int shift) {
    InputEvent e{InputEvent::Kind::KeyDown};
    e.key = keyCode;
    e.shift = shift;
    loop_.dispatch(e);
    present();
}

void HeadlessHost::wheel(int notches, int x, int y) {
    InputEvent e = mouse(InputEvent::Kind::Wheel, x, y);
    e.wheel = notches;
    loop_.dispatch(e);
    present();
}

void HeadlessHost::keyUp(int keyCode, int shift) {
    InputEvent e{InputEvent::Kind::KeyUp};
    e.key = keyCode;
    e.shift = shift;
    loop_.dispatch(e);
    present();
}

void HeadlessHost::close() { loop_.dispatch(InputEvent{InputEvent::Kind::Close}); }

void HeadlessHost::chooseMenu(MenuItem& item) {
    InputEvent e{InputEvent::Kind::Menu};
    e.item = &item;
    loop_.dispatch(e);
    present();
}

// Both events wait until DoEvents drains the queue, which may happen inside a running handler.
void HeadlessHost::postClick(int x, int y) {
    loop_.post(mouse(InputEvent::Kind::MouseDown, x, y));
    loop_.post(mouse(InputEvent::Kind::MouseUp, x, y));
}

void HeadlessHost::postKey(int keyCode) {
    InputEvent e{InputEvent::Kind::KeyDown};
    e.key = keyCode;
    loop_.post(e);
}

// The scripted answer is returned without checking that the box has such a button. An empty queue
// or an unknown word falls back to the first button.
int HeadlessHost::MsgBox(const std::u16string& text, const std::u16string& title, int style) {
    int answer = 0;
    int buttons = style & 0x0F;
    std::string a;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    if (a == "cancel") answer = IDCANCEL;
    else if (a == "retry") answer = IDTRYAGAIN;
    else if (a == "continue") answer = IDCONTINUE;
    else if (a == "ok") answer = IDOK;
    else answer = buttons == vbCancelTryContinue ? IDCANCEL : IDOK;  // the first button
    shownBoxes.push_back({text, title, style, answer});
    return answer;
}

void HeadlessHost::ShowModal(Form& form) {
    unloaded_ = nullptr;
    loop_.pushModal(form);
    // Matches the caption exactly; a form without such a button is left as it is.
    auto pressOk = [&form] {
        for (Control* c : form.children())
            if (auto* b = dynamic_cast<CommandButton*>(c); b && b->caption() == u"OK" && b->onClick) b->onClick();
    };
    try {
        // Scripted answers: "ok" presses the OK button; anything else tries the close box, which a window
        // without one ignores. With no answer left, OK is pressed so that a script never hangs here.
        for (int guard = 0; guard < 64 && !isUnloaded(form); ++guard) {
            std::string a;
            if (!answers.empty()) {
                // Taken before the handler runs, so with "ok" then "cancel" queued, a message box
                // opened by the OK handler receives "cancel".
                a = answers.front();
                answers.pop_front();
            } else {
                a = "ok";
            }
            if (a == "ok") {
                pressOk();
            } else {
                InputEvent e{InputEvent::Kind::Close};
                // Without the form set, dispatch would aim at the main form and drop the event
                // because of the modal one.
                e.form = &form;
                loop_.dispatch(e);
            }
        }
    } catch (...) {
        // ProgramEnd can pass through here. The form must still come off the modal stack, or input
        // to other forms would stay blocked.
        loop_.popModal();
        throw;
    }
    loop_.popModal();
}

void HeadlessHost::ShellOpen(const std::u16string& address) { openedAddresses.push_back(address); }

Surface HeadlessHost::screenshot() const {
    Surface out;
    if (Form* f = loop_.mainForm()) composeClient(*f, out);
    // Drawn after the form so that the overlay lies on top.
    drawOverlay(overlay_, out);
    return out;
}

}  // namespace platform
