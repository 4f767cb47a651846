#pragma once
// A host without a screen: a virtual clock that tests advance, injected input, scripted answers to modal
// windows, a recording audio sink and a fake 1024 x 768 screen at 15 twips per pixel. It needs no library:
// the fonts, picture decoders and sound it is given (services.h) are its caller's choice.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/host.h"

namespace platform {

class HeadlessHost : public Host {
public:
    // With recordAudio false the sound is interpreted but not rendered (faster, for most tests).
    explicit HeadlessHost(bool recordAudio = false, const std::string& soundfont = {}, ToolkitServices services = {});
    ~HeadlessHost() override;

    uint64_t nowMs() const override { return now_; }
    ScreenInfo screen() const override { return screen_; }
    void setScreen(const ScreenInfo& s) { screen_ = s; }
    void pump() override {}
    void present() override;
    void waitForWork() override;

    int MsgBox(const std::u16string& text, const std::u16string& title, int style) override;
    void ShowModal(Form& form) override;
    void ShellOpen(const std::u16string& address) override;
    MediaControl& media() override;
    AudioSystem& audio();

    // Advances the virtual clock by ms: every timer fires at its due times in order, as in real time.
    void advance(uint64_t ms);
    // Input at client pixels of the main form, handled at once (as if it arrived now).
    void click(int x, int y);
    void move(int x, int y);
    void key(int keyCode, int shift = 0);
    void keyUp(int keyCode, int shift = 0);
    // The wheel turned by notches (up positive) with the pointer at x, y.
    void wheel(int notches, int x = 1, int y = 1);
    void close();
    void chooseMenu(MenuItem& item);
    // Input that arrives while a handler runs: queued, handled by the next DoEvents.
    void postClick(int x, int y);
    void postKey(int keyCode);

    // The answers the next modal windows get, in order ("cancel", "retry", "continue", "ok");
    // with none queued a message box answers its first button and an about box its OK button.
    std::deque<std::string> answers;
    struct ShownBox { std::u16string text, title; int style; int answer; };
    std::vector<ShownBox> shownBoxes;
    std::vector<std::u16string> openedAddresses;
    std::vector<std::string> clipboard;  // every text put on the clipboard, in order
    void setClipboardText(const std::string& utf8) override { clipboard.push_back(utf8); }
    int presents = 0;

    // The main form's client area as the screen would show it.
    Surface screenshot() const;

private:
    uint64_t now_ = 0;
    ScreenInfo screen_{};
    std::unique_ptr<AudioSystem> audio_;
    uint64_t lastPresentedChange_ = 0;
};

}  // namespace platform
