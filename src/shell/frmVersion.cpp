#include "shell/frmVersion.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/window/host.h"
#include "platform/text/text_codec.h"
#include "player/shown_text.h"
#include "shell/assets.h"

namespace morvane {

using platform::FontSpec;
using platform::rgb;

namespace {
#ifndef MORVANE_VERSION
#define MORVANE_VERSION "unknown"
#endif
// 15 twips make one pixel and any remainder is dropped: 3360 gives 224.
int px(int twips) { return twips / 15; }
void placeTwips(platform::Control& c, int left, int top, int width, int height) {
    c.setBounds(px(left), px(top), px(width), px(height));
}
}  // namespace

frmVersion::frmVersion(platform::Host& host, const extras::Translation* translation) : host_(host) {
    Form.caption = u"about...Morvane";
    Form.backColor = rgb(255, 255, 255);
    Form.border = platform::FormBorder::FixedSingle;
    Form.controlBox = false;
    Form.minButton = false;
    Form.maxButton = false;
    Form.keyPreview = false;
    for (platform::Control* c :
         std::initializer_list<platform::Control*>{&Command1, &Label3, &Label2, &Image1, &Label1, &versionLabel,
                                                   &licenceLabel})
        Form.addChild(*c);

    placeTwips(Command1, 3360, 1920, 1215, 375);
    Command1.setCaption(u"OK");
    Command1.font = FontSpec{u"Times New Roman", 12, false, false, 0};
    Command1.onClick = [this] { Command1_Click(); };

    placeTwips(Label3, 2880, 480, 1575, 375);
    Label3.setCaption(u"体験版");
    Label3.setAlignment(platform::Alignment::Right);
    Label3.setForeColor(platform::SystemColor::WindowText);
    Label3.setFont(FontSpec{u"ＭＳ Ｐゴシック", 15.75, true, true, 128});
    Label3.wordWrap = false;

    placeTwips(Label2, 210, 90, 4335, 375);
    Label2.setCaption(u"Morvane");
    Label2.setAlignment(platform::Alignment::Center);
    Label2.setForeColor(rgb(0, 0, 255));
    Label2.setFont(FontSpec{u"ＭＳ ゴシック", 14.25, true, false, 128});
    Label2.wordWrap = false;

    placeTwips(Image1, 120, 840, 4530, 1005);
    Image1.stretch = false;
    Image1.setPicture(std::make_shared<const platform::Surface>(aboutPicture()));

    placeTwips(Label1, 240, 120, 4335, 375);
    Label1.setCaption(u"Morvane");
    Label1.setAlignment(platform::Alignment::Center);
    Label1.setForeColor(rgb(128, 128, 128));
    Label1.setFont(Label2.font());
    Label1.wordWrap = false;

    // The player's own lines, left of the OK button under the picture, as the other labels are drawn: transparent,
    // in the window's text colour and the original's face.
    const FontSpec small{u"ＭＳ Ｐゴシック", 9, false, false, 128};
    int top = 1890;
    for (auto [label, text] : {std::pair{&versionLabel, playerVersionText()}, std::pair{&licenceLabel, playerLicenceText()}}) {
        placeTwips(*label, 120, top, 3150, 195);
        label->setCaption(text);
        label->setForeColor(platform::SystemColor::WindowText);
        label->setFont(small);
        label->wordWrap = false;
        top += 195;
    }

    // Mended: the designed 2400-twip height leaves the OK button, the only way out, below the client
    // area of a window with a caption; the window is made just tall enough to show it whole.
    int neededClient = Command1.top() + Command1.height() + 8;
    int outerPx = std::max(px(2400), neededClient + 2 * platform::Form::kFrame + platform::Form::kCaption);
    Form.setTwipsSize(4770, outerPx * 15);
    translateAboutTexts(*this, translation);
}

std::u16string playerVersionText() { return u"Linux player " + platform::fromUtf8(MORVANE_VERSION); }
std::u16string playerLicenceText() { return u"MIT; as packaged, GPL-3.0-or-later"; }

void frmVersion::Command1_Click() { host_.unloadForm(Form); }

}  // namespace morvane
