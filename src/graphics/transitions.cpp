// The transition engine: fade-outs and the wipe-in as 16 ordered-dither steps, one per Timer2 tick,
// and what happens when each of them has finished.

#include <algorithm>

#include "platform/surface/gdi.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {

constexpr int kSteps = 16;
constexpr int kCell = 8;

}  // namespace

void frmTextLoad::Timer2_Timer() {
    const uint8_t mode = FadeMode;  // the whole tick acts on the value read here
    switch (mode) {
    case kFadeOutRequest:
    case kWipeInRequest:
    case kEndFadeRequest:
        // A request only starts the transition; the first step comes with the next tick.
        FadeMode = runningFade(mode);
        FadeStep = 0;
        break;
    case kFadingOut:
        if (FadeStep < kSteps) {
            PatternStep(MainPicture.hDC(), MainPicture.hDC(), false);
            ++FadeStep;
            break;
        }
        FadeMode = kFadeIdle;
        if (TitlePhase == kTitleFadingOut) {
            // The opening's first fade: wipe the opening picture in next.
            OpeningMusic();
            Master.LoadPicture(u"hoge" + PicExt);
            TitlePhase = kTitleWipingIn;
            MainPicture.setLeft(0);
            FadeMode = kWipeInRequest;
        } else if (EndingPhase == kStaffRollDone) {
            // The fade after the finished staff roll hands over to the opening at its fade step.
            StopEnding();
            OpeningFrame = 15;
            EndingPhase = kEndingOff;
            Timer3.setEnabled(true);
            return;  // this path leaves the scene view unrefreshed
        } else {
            StopOpening();
            CentreSceneView();
        }
        break;
    case kWipingIn:
        if (FadeStep < kSteps) {
            PatternStep(Master.hDC(), MainPicture.hDC(), true);
            ++FadeStep;
            break;
        }
        FadeMode = kFadeIdle;
        if (TitlePhase == kTitleWipingIn) {
            Picture2.LoadPicture(u"hoge2" + PicExt);
            Picture3.LoadPicture(u"Mhoge2" + PicExt);
            DrawSprite(MainPicture, Picture2, Picture3, 0, 0);
            OpeningFrame = 17;
            Timer3.setEnabled(true);
        } else {
            CentreSceneView();
        }
        break;
    case kEndFading:
        if (FadeStep < kSteps) {
            // The window's own client area and the scene view darken together, with the same cell.
            PatternStep(Form.hDC(), Form.hDC(), false);
            PatternStep(MainPicture.hDC(), MainPicture.hDC(), false);
            ++FadeStep;
            break;
        }
        FadeMode = kFadeIdle;
        ResetGame();
        StartEnding();
        break;
    default:
        break;
    }
    MainPicture.Refresh();
}

void frmTextLoad::PatternStep(gdi::HDC source, gdi::HDC destination, bool invert) {
    ApiResult = gdi::BitBlt(Brush.hDC(), 0, 0, kCell, kCell, Pattern.hDC(), kCell * FadeStep, 0,
                            invert ? platform::NOTSRCCOPY : platform::SRCCOPY);
    const gdi::HBRUSH brush = gdi::CreatePatternBrush(Brush.backBuffer());
    const gdi::HGDIOBJ kept = gdi::SelectObject(destination, brush);

    platform::Surface& target = *destination->surface;
    const int width = target.width(), height = target.height();
    ApiResult = gdi::BitBlt(destination, 0, 0, width, height, source, 0, 0, platform::MERGECOPY);
    // Where the source is smaller than the destination (a wipe-in of a picture smaller than the scene
    // view), the missing source pixels count as black: S AND P is black there whatever the cell says, so
    // every pixel of the destination is still written by the step.
    const platform::Surface& from = *source->surface;
    if (&from != &target) {
        const int coveredW = std::min(from.width(), width), coveredH = std::min(from.height(), height);
        if (coveredW < width) target.fillRect(coveredW, 0, width - coveredW, height, platform::rgb(0, 0, 0));
        if (coveredH < height) target.fillRect(0, coveredH, coveredW, height - coveredH, platform::rgb(0, 0, 0));
    }

    ApiResult = int32_t(gdi::SelectObject(destination, kept));
    ApiResult = gdi::DeleteObject(brush);
}

}  // namespace morvane

namespace morvane {

void frmTextLoad::CutTransition() {
    // The request taken, the steps before the last passed over, the last one drawn and the completion made, as
    // the ticks would; a completion that requests the next transition (the opening's) gets it cut too.
    for (int chained = 0; FadeMode != kFadeIdle && chained < 4; ++chained) {
        if (FadeMode < kFadingOut) Timer2_Timer();
        if (FadeStep < kSteps - 1) FadeStep = kSteps - 1;
        while (FadeMode >= kFadingOut && FadeStep < kSteps) Timer2_Timer();
        Timer2_Timer();
    }
}

}  // namespace morvane
