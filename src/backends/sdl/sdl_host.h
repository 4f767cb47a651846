#pragma once
// The real window: SDL video in software through the window surface, the menu bar drawn by us, whole-pixel
// scaling and a fullscreen toggle, our own message box and modal second windows, a real audio device, and
// game controllers that drive the game, its menus and its dialogs.

#include <functional>
#include <memory>
#include <string>

#include "backends/sdl/picture_scaler.h"
#include "platform/window/gamepad.h"
#include "platform/window/host.h"

namespace platform {

struct SdlHostOptions {
    int scale = 0;          // whole-pixel factor; 0 picks the largest that fits the usable screen
    bool fit = false;       // the largest size of the window's shape instead, in a window and full screen
    sdl::ScaleFilter filter = sdl::ScaleFilter::Sharp;  // of a size that is not a whole factor
    bool mute = false;      // no audio device at all
    std::string soundfont;  // empty: search the usual places
    int musicVolume = 100;  // 0 (silent) ... 100
    int soundVolume = 100;
    bool fullscreen = false; // start full screen (Alt+Enter still switches)
    // Called when the player switched full screen (Alt+Enter) or changed the window's scale (Ctrl and +, -),
    // with the state after it, so that it can be kept for the next run.
    std::function<void(bool fullscreen, int scale, bool scaleChanged)> onViewChanged;
    std::string musicFolder; // where the game's pieces lie (AudioOptions::musicFolder)
    PadBindings padBindings;
    std::string padMappings;  // a gamecontrollerdb.txt to add to SDL's own mappings; empty: none
};

// Sets the environment SDL reads for this program (the window's class, an empty compose table), for this
// process only: the programs it starts do not inherit them. Called before any thread starts, as the
// environment may not change once threads read it.
void prepareSdlEnvironment();

class SdlHost : public Host {
public:
    SdlHost(const SdlHostOptions& options, ToolkitServices services);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Creates the main window for a form whose Form_Load has run (size and position are the form's).
    // False, with one line on standard error, when no window can be opened.
    bool open(Form& mainForm);

    uint64_t nowMs() const override;
    ScreenInfo screen() const override;
    void pump() override;
    void present() override;
    void waitForWork() override;

    int MsgBox(const std::u16string& text, const std::u16string& title, int style) override;
    void ShowModal(Form& form) override;
    MediaControl& media() override;
    void setClipboardText(const std::string& utf8) override;
    // The menu bar and the client as the window shows them, before any scaling.
    Surface windowPicture() override;
    std::string portalParentWindow() const override;

    // The whole-pixel factor in use for windowed display.
    int scale() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
