// The opening: logo music, thirteen title pictures, then the fade into the opening picture and its two
// sprites (the fade completions live with the transitions), and the wait for the click.

#include <string>

#include "shell/frmTextLoad.h"
#include "shell/opening.h"

namespace morvane {

namespace {

// The frame number in decimal, without blank or leading zero: frame 10 gives "title010".
std::u16string titlePicture(int frame) {
    std::u16string name = u"title0";
    for (char c : std::to_string(frame)) name += char16_t(c);
    return name;
}

}  // namespace

// Form_Load's picture extension, which the opening's frames are loaded with.
std::u16string openingFirstPicture() { return titlePicture(1) + u".quv"; }

void frmTextLoad::Timer3_Timer() {
    if (!Timer3.enabled()) {
        OpeningFrame = 0;
        return;
    }
    switch (OpeningFrame) {
    case 0:
        LogoMusic();
        break;
    case 1: case 2: case 3: case 4: case 5: case 6:
    case 7: case 8: case 9: case 10: case 11: case 12:
        MainPicture.LoadPicture(titlePicture(OpeningFrame) + PicExt);
        break;
    case 13:
        MainPicture.LoadPicture(u"title013" + PicExt);
        break;
    case 15:
        FadeMode = kFadeOutRequest;  // fade the last title picture out
        break;
    case 16:
        TitlePhase = kTitleFadingOut;
        Timer3.setEnabled(false);  // the fade's completion wipes the opening picture in and resumes at 17
        break;
    case 27:
        Picture2.LoadPicture(u"moji" + PicExt);
        Picture3.LoadPicture(u"mmoji" + PicExt);
        DrawSprite(MainPicture, Picture2, Picture3, 0, 0);
        break;
    case 31:
        TitlePhase = kTitleWaiting;
        Timer3.setEnabled(false);
        break;
    default:
        break;  // the opening's pauses
    }
    OpeningFrame += 1;
}

}  // namespace morvane
