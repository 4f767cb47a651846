// The menu commands: exit with its notice, the maker's web page, the about box.

#include "platform/window/host.h"
#include "platform/text/text_codec.h"
#include "extras/extras.h"
#include "player/shown_text.h"
#include "shell/frmTextLoad.h"
#include "shell/frmVersion.h"

namespace morvane {

namespace {
const std::u16string kNoticeText = u"本ソフトはフィクションであり、登場する人物、団体名等は実在のものとは一切関係ありません。";
const std::u16string kNoticeTitle = u"おことわり、みたいな～";
// Question-mark icon (32) with Cancel, Try Again and Continue (6); not 36, which would be Yes and No.
constexpr int kNoticeStyle = 38;

// The notice box, for the text hook and then on screen.
int showNotice(platform::Host& host, extras::Extras& extras) {
    const extras::Translation* translation = extras.translation();
    const std::u16string text = translated(translation, kNoticeContext, kNoticeText);
    extras::ShownText shown{"notice", std::nullopt, "", platform::toUtf8(text), {}};
    shown.hasOriginal = translation != nullptr;
    if (shown.hasOriginal) shown.original = platform::toUtf8(kNoticeText);
    extras.shown(shown);
    return host.MsgBox(text, translated(translation, kNoticeTitleContext, kNoticeTitle), kNoticeStyle);
}

// The about box's lines, one a line: the title, the edition and the player's (Label1 is the title's shadow).
std::string aboutText(const frmVersion& about) {
    std::string out;
    for (const platform::Label* label : {&about.Label2, &about.Label3, &about.versionLabel, &about.licenceLabel}) {
        if (label->caption().empty()) continue;
        if (!out.empty()) out += '\n';
        out += platform::toUtf8(label->caption());
    }
    return out;
}
}  // namespace

const std::u16string& noticeText() { return kNoticeText; }
const std::u16string& noticeTitle() { return kNoticeTitle; }

// Mended: the original ended with success whether or not the flags were written; a failed save ends the
// program with status 1 (after the same notice and the same closing of the sound).
void frmTextLoad::mnuExit_Click() {
    if (showNotice(host_, extras_) == 0) return;
    CloseAllSound();
    const bool saved = saveAtExit();
    End(saved ? 0 : 1);
}

void frmTextLoad::Form_Unload(int16_t& Cancel) {
    (void)Cancel;  // never set: the close always proceeds
    showNotice(host_, extras_);
    CloseAllSound();
    const bool saved = saveAtExit();
    End(saved ? 0 : 1);
}

void frmTextLoad::Terminate() {
    CloseAllSound();
    const bool saved = saveAtExit();
    End(saved ? 0 : 1);
}

bool frmTextLoad::saveAtExit() {
    extras_.closing();
    return SaveFlags();
}

void frmTextLoad::html_Click() { host_.ShellOpen(Label6.caption()); }

void frmTextLoad::mnuVer_Click() {
    // A fresh window each time; the handler returns when its OK button has closed it.
    frmVersion about(host_, extras_.translation());
    if (extras_.observed()) {
        extras::ShownText shown{"about", std::nullopt, "", aboutText(about), {}};
        shown.hasOriginal = extras_.translation() != nullptr;
        if (shown.hasOriginal) shown.original = aboutText(frmVersion(host_));
        extras_.shown(shown);
    }
    host_.ShowModal(about.Form);
}

}  // namespace morvane
