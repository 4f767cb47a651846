#include "platform/window/host.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/window/compositor.h"
#include "platform/diagnostics.h"
#include "platform/process.h"
#include "platform/text/text_codec.h"

namespace platform {

struct Host::FolderQuestion {
    std::mutex mutex;
    bool open = false;
    bool hostGone = false;
};

Host::Host(ToolkitServices services)
    : fonts_(services.fonts ? services.fonts : &blankFonts()),
      pictures_(services.pictures ? std::move(services.pictures) : std::make_shared<PictureCache>(PictureDecoders{})),
      audioServices_(std::move(services.audio)),
      writePng_(services.writePng),
      askFolder_(services.askFolder),
      loop_(*this),
      folderQuestion_(std::make_shared<FolderQuestion>()) {}

Host::~Host() {
    std::lock_guard<std::mutex> lock(folderQuestion_->mutex);
    folderQuestion_->hostGone = true;
}

bool Host::choosingFolder() const {
    std::lock_guard<std::mutex> lock(folderQuestion_->mutex);
    return folderQuestion_->open;
}

bool Host::chooseFolder(const std::string& title, std::function<void(const FolderChoice&)> done) {
    {
        std::lock_guard<std::mutex> lock(folderQuestion_->mutex);
        if (folderQuestion_->open) return false;
        folderQuestion_->open = true;
    }
    // The desktop's dialog may stay open for as long as the player likes; the game goes on meanwhile. The
    // thread is not waited for: a program that ends with the dialog open just leaves it.
    std::thread([question = folderQuestion_, title, parent = portalParentWindow(), askFolder = askFolder_, done = std::move(done), this] {
        FolderChoice choice;
        if (askFolder) choice = askFolder(title, parent);
        else choice.why = "this build has no folder chooser";
        std::lock_guard<std::mutex> lock(question->mutex);
        if (question->hostGone) return;
        loop_.postTask([question, choice = std::move(choice), done] {
            {
                std::lock_guard<std::mutex> lock(question->mutex);
                question->open = false;
            }
            done(choice);
        });
    }).detach();
    return true;
}

void Host::End(int code) { throw ProgramEnd{code}; }

void Host::endInEmergency(const char* why) {
    // Only once: a second failure while saving must not save again.
    std::function<bool()> save = std::move(onEmergencyEnd);
    onEmergencyEnd = nullptr;
    bool saved = false;
    try {
        saved = save && save();
    } catch (...) {  // an End() or anything else from the game: the process ends here all the same
    }
    diagnosticf("%s; %s", why,
                saved ? "the flags were saved" : save ? "the flags could not be saved" : "nothing was saved");
    std::fflush(nullptr);
    endProcessNow(1);
}

void Host::unloadForm(Form& form) { unloaded_ = &form; }

Host* hostOf(const Control& control) {
    const Form* form = control.form();
    return form && form->loop ? &form->loop->host() : nullptr;
}

std::shared_ptr<Font> fontFor(const Control& control, const FontSpec& spec) {
    const Host* host = hostOf(control);
    return host ? host->fonts().get(spec, host->textLanguage()) : blankFonts().get(spec, "");
}

std::string textLanguageOf(const Control& control) {
    const Host* host = hostOf(control);
    return host ? host->textLanguage() : std::string();
}

Surface Host::windowPicture() {
    Surface picture;
    if (Form* main = loop_.mainForm()) composeClient(*main, picture);
    drawOverlay(overlay_, picture);
    return picture;
}

int Host::run() {
    try {
        for (;;) {
            loop_.runOnce();
            waitForWork();
        }
    } catch (const ProgramEnd& end) {
        return end.code;
    }
}

void Host::ShellOpen(const std::u16string& address) {
    std::string target = toUtf8(address);
    if (!programOnPath("xdg-open")) {
        diagnostic("cannot open " + target + ": xdg-open is not installed (package xdg-utils)");
        return;
    }
    // The address is one argument to xdg-open, no shell in between; we neither wait for the browser nor
    // leave a zombie behind.
    startDetached("xdg-open", target);
}

}  // namespace platform
