#pragma once
// What the game needs of the machine it runs on: a clock, the screen, modal windows, the shell, sound,
// and ending the program. SdlHost is the real window; HeadlessHost runs the same controls for tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window/controls.h"
#include "platform/window/event_loop.h"
#include "platform/window/folder_chooser.h"
#include "platform/window/notes.h"
#include "platform/window/services.h"
#include "platform/window/overlay.h"

namespace platform {

class AudioSystem;
class MediaControl;

struct ScreenInfo {
    int widthPx = 1024;
    int heightPx = 768;
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
};

// Message box styles and answers of the original toolkit.
enum MsgBoxStyle : int { vbQuestion = 32, vbCancelTryContinue = 6 };
enum MsgBoxResult : int { IDCANCEL = 2, IDTRYAGAIN = 10, IDCONTINUE = 11, IDOK = 1 };

class Host {
public:
    explicit Host(ToolkitServices services = {});
    virtual ~Host();

    // What this run's controls draw their text with and load their pictures through.
    FontSource& fonts() const { return *fonts_; }
    PictureCache& pictures() const { return *pictures_; }
    const AudioServices& audioServices() const { return audioServices_; }
    PngWriter pngWriter() const { return writePng_; }
    // The language the story's text is shown in (text_language.h; empty: the original text), which decides
    // how it is laid out and which face draws it. Set before the window draws text.
    const std::string& textLanguage() const { return textLanguage_; }
    void setTextLanguage(std::string tag) { textLanguage_ = std::move(tag); }

    EventLoop& loop() { return loop_; }
    virtual uint64_t nowMs() const = 0;
    virtual ScreenInfo screen() const = 0;
    // Moves the platform's pending events into the loop's queue.
    virtual void pump() = 0;
    // Shows the main form if anything changed since the last present.
    virtual void present() = 0;
    // Waits (really, or on the virtual clock) until input arrives or the next timer is due.
    virtual void waitForWork() = 0;

    // A modal message box; returns the chosen button, or 0 when it cannot be shown.
    virtual int MsgBox(const std::u16string& text, const std::u16string& title, int style) = 0;
    // A message box button's caption as shown, from the system's own; unset, the system's own is shown.
    std::function<std::u16string(std::u16string_view)> messageBoxCaption;
    // Shows a second window modally; returns once the window has been unloaded (see unloadForm).
    virtual void ShowModal(Form& form) = 0;
    void unloadForm(Form& form);
    bool isUnloaded(const Form& form) const { return unloaded_ == &form; }

    // Asks the desktop to open an address; does not wait. Runs xdg-open with the address as one argument.
    virtual void ShellOpen(const std::u16string& address);

    virtual MediaControl& media() = 0;

    // Puts UTF-8 text on the system clipboard; a host without one ignores it.
    virtual void setClipboardText(const std::string& utf8) { (void)utf8; }
    // What the main window shows, for the screenshot key: by default the main form's client area.
    virtual Surface windowPicture();

    // Asks the desktop for a folder without holding up the game: done runs on the user-interface thread with
    // the answer. False (and done never runs) while an earlier question is still open.
    bool chooseFolder(const std::string& title, std::function<void(const FolderChoice&)> done);
    bool choosingFolder() const;
    // The main window as the desktop's portal names a parent window ("x11:XID"), or empty.
    virtual std::string portalParentWindow() const { return {}; }

    // A short note over the window for a while (the host draws it; no surface of the game holds it).
    void showNote(std::u16string text, uint64_t lifeMs = Notes::kShownMs) { notes_.show(std::move(text), nowMs(), lifeMs); }
    const Notes& notes() const { return notes_; }
    // What the host shows over the main window's client area (nullptr: nothing); the caller keeps it alive
    // while it is set.
    void setOverlay(const Overlay* overlay) { overlay_ = overlay; }
    const Overlay* overlay() const { return overlay_; }
    // The mark over the window (notes.h): like a note never in the game's surfaces nor a screenshot, but it
    // stays until taken away (an empty text).
    void showMark(std::u16string text, int right, int bottom) {
        if (text == mark_.text && right == mark_.right && bottom == mark_.bottom) return;
        mark_ = Mark{std::move(text), right, bottom, mark_.version + 1};
    }
    const Mark& mark() const { return mark_; }

    // Ends the program at once: no further events or handlers run.
    [[noreturn]] void End(int code = 0);

    // Runs the event loop until the program ends; returns the exit code.
    int run();

    // Set by the game: called when the program must end at once without running any more of the game
    // (the display is gone). Saves what must outlive the program; returns whether it was saved.
    std::function<bool()> onEmergencyEnd;
    // Runs onEmergencyEnd, says why the program ends and how the save went, and ends the process with
    // status 1 without unwinding: called from places (an Xlib error handler) that cannot be returned to.
    [[noreturn]] void endInEmergency(const char* why);

protected:
    FontSource* fonts_;
    std::shared_ptr<PictureCache> pictures_;
    AudioServices audioServices_;
    PngWriter writePng_;
    FolderAsker askFolder_;
    std::string textLanguage_;
    EventLoop loop_;
    const Form* unloaded_ = nullptr;
    Notes notes_;
    Mark mark_;
    // Shared with a folder question's thread: whether it is still open, and whether the host still is.
    struct FolderQuestion;
    std::shared_ptr<FolderQuestion> folderQuestion_;
    const Overlay* overlay_ = nullptr;
};

// The host that shows the control's form; nullptr while its form is shown by none.
Host* hostOf(const Control& control);
// The font spec draws in on the host of the control, in the host's text language; a blank one without a host.
std::shared_ptr<Font> fontFor(const Control& control, const FontSpec& spec);
// The text language of the control's host; the original text's ("") without one.
std::string textLanguageOf(const Control& control);

}  // namespace platform
