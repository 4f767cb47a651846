// The runtime calls the game makes (media control, DoEvents, End) and the host's hooks into it, apart from
// the game's own logic: this is where the game reaches the host (its notices and about box go from menus.cpp).

#include "shell/platform_access.h"

#include "platform/audio/media_control.h"
#include "platform/window/host.h"
#include "platform/text/text_codec.h"

namespace morvane {

void attachToHost(frmTextLoad& form) {
    platform::Host& host = form.host();
    platform::EventLoop& loop = host.loop();
    loop.setMainForm(form.Form);
    loop.onTerminate = [&form] { form.Terminate(); };
    // Skip and auto see each key first, one the backlog takes (Ctrl+C) or the key handler drops included.
    loop.keyWatcher = [&form](const platform::InputEvent& e) {
        if (e.kind == platform::InputEvent::Kind::KeyDown) form.forwarding.keyDown(e.key);
        else form.forwarding.keyUp(e.key);
    };
    host.onEmergencyEnd = [&form] { return form.saveAtExit(); };  // the display is gone: no notice, no sound to close
    for (platform::Timer* t : {&form.Timer1, &form.Timer2, &form.Timer3, &form.Timer4, &form.Timer5, &form.TimerForward})
        loop.addTimer(*t);
}

void frmTextLoad::mciSendStringA(const std::u16string& command) {
    // The command names its file by the game folder's path: its bytes go through as they are.
    ApiResult = host_.media().SendString(platform::toPathBytes(command));
}

void frmTextLoad::DoEvents() { host_.loop().DoEvents(); }

void frmTextLoad::End(int code) { host_.End(code); }

}  // namespace morvane
