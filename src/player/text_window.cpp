// The text window: the typewriter, the "▼" marker, the switch between typed and instant text, and the
// choice lines with their highlight and their clicks.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text_codec.h"
#include "platform/text/text_language.h"
#include "platform/window/host.h"
#include "platform/text/text_layout.h"
#include "player/choice_keys.h"
#include "player/choice_text.h"
#include "player/scene_guards.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {

constexpr platform::Pixel kChoiceHighlight = platform::rgb(255, 0, 0);
constexpr platform::Pixel kChoicePlain = platform::rgb(0, 0, 0);
// The largest CharPos; TypingPos counts on past it.
constexpr int32_t kCharPosCap = std::numeric_limits<int16_t>::max();

// Every highlight handler sets all three choices, always in this order.
void colourChoices(frmTextLoad& form, platform::Pixel first, platform::Pixel second, platform::Pixel third) {
    if (form.ChoiceWait == -1) form.ChoiceLitSinceShown = true;
    form.Label2.setForeColor(first);
    form.Label3.setForeColor(second);
    form.Label4.setForeColor(third);
}

// Mended: a choice whose label no record carried sent the original past the table's end, its choices left on
// screen for good. The jump is not made; the choice can no longer be chosen (its caption stays) and the
// others still can. Once none can, the choices go and the record counts as one without choices.
void withdrawChoice(frmTextLoad& form, int n) {
    platform::Label& clicked = n == 1 ? form.Label2 : n == 2 ? form.Label3 : form.Label4;
    clicked.setEnabled(false);
    if (form.Label2.enabled() || form.Label3.enabled() || form.Label4.enabled()) return;
    form.ChoiceWait = 0;
    hideChoices(form);
    advanceSnum(form);
}

// A click on choice n (1 ... 3) of the record at Snum: jump to its label, then step.
void chooseChoice(frmTextLoad& form, int n) {
    // Mended: the original jumped first and only then let the scene step check its guards; when the step
    // refused (a transition of the choice record running), Snum sat on the target while the old choices
    // stayed up, and the next click read the target record's labels. A click the step would refuse is
    // ignored, so the choices on screen always belong to the record at Snum.
    if (sceneStepRefuses(form)) return;
    const int16_t offering = form.Snum;  // the label search below moves Snum
    const SceneRecord& record = form.SceneTable(form.Snum);
    const std::u16string& target = n == 1 ? record.Select1Label : n == 2 ? record.Select2Label : record.Select3Label;
    const int16_t to = form.SnumChange(target);
    if (form.LabelMissing) {
        withdrawChoice(form, n);
        return;
    }
    if (form.extras().observed()) {
        const platform::Label* labels[] = {&form.Label2, &form.Label3, &form.Label4};
        form.extras().chosen(offering, n, platform::toUtf8(labels[n - 1]->caption()));
    }
    form.Snum = to;
    form.NextScene();
}

// Types the character at TypingPos at its place in the whole text's layout; a surrogate pair is typed whole
// at its first half.
void typeLaidOut(frmTextLoad& form, const std::u16string& text) {
    const size_t at = size_t(form.TypingPos) - 1;
    const platform::TextPlace place = form.typedLayout.of(form, text, at == 0)[at];
    const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    const auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    if (place.line < 0 || (isLow(text[at]) && at > 0 && isHigh(text[at - 1]))) return;
    const size_t length = isHigh(text[at]) && at + 1 < text.size() && isLow(text[at + 1]) ? 2 : 1;
    form.Picture1.CurrentX = place.x;
    form.Picture1.CurrentY = double(place.line) * platform::fontFor(form.Picture1, form.Picture1.font())->lineHeight();
    form.Picture1.Print(std::u16string_view(text).substr(at, length));
}

}  // namespace

const std::vector<platform::TextPlace>& TypedLayout::of(frmTextLoad& form, const std::u16string& text, bool fresh) {
    const int width = platform::captionWrapWidth(form.Label5);
    std::shared_ptr<platform::Font> font = platform::fontFor(form.Picture1, form.Picture1.font());
    if (fresh || text != text_ || width != width_ || font != font_) {
        text_ = text;
        width_ = width;
        font_ = font;
        const auto measure = [&font](std::u16string_view part) { return font->textWidth(part); };
        places_ = platform::placeText(text, width, measure, platform::captionBreaking(form.Label5));
        cutAtWholeLine(form, text, measure);
    }
    return places_;
}

// Mended: a text longer than the window showed the top of one more line at the window's bottom, and the
// marker over the end of the last. Only whole lines are shown; the last ends at a word left of the marker.
void TypedLayout::cutAtWholeLine(frmTextLoad& form, const std::u16string& text,
                                 const std::function<int(std::u16string_view)>& measure) {
    lines_ = 0;
    for (const platform::TextPlace& p : places_) lines_ = std::max(lines_, p.line + 1);
    shown_ = places_.size();
    const int lineHeight = std::max(1, font_->lineHeight());
    const int fits = std::max(1, form.Picture1.ScaleHeight() / lineHeight);
    if (lines_ <= fits) return;
    size_t keep = 0;
    for (; keep < places_.size(); ++keep) {
        const platform::TextPlace& p = places_[keep];
        if (p.line < 0) continue;
        if (p.line >= fits) break;
        if (p.line == fits - 1 && p.x + measure(std::u16string_view(text).substr(keep, 1)) > form.Label1.left()) break;
    }
    // Back to the word's start, unless the line holds that word alone.
    size_t wordStart = keep;
    while (wordStart > 0 && text[wordStart - 1] != u' ' && places_[wordStart - 1].line == fits - 1) --wordStart;
    if (keep < text.size() && text[keep] != u' ' && wordStart > 0 && places_[wordStart - 1].line == fits - 1)
        keep = wordStart;
    while (keep > 0 && text[keep - 1] == u' ') --keep;
    shown_ = keep;
    for (size_t k = keep; k < places_.size(); ++k) places_[k].line = -1;
}

std::u16string_view windowText(frmTextLoad& form, const std::u16string& text) {
    if (platform::laidOutAsOriginal(form.host().textLanguage())) return text;
    form.typedLayout.of(form, text, true);
    return std::u16string_view(text).substr(0, form.typedLayout.shownLength());
}

int litChoice(const frmTextLoad& form) {
    if (form.Label2.foreColor() == kChoiceHighlight) return 1;
    if (form.Label3.foreColor() == kChoiceHighlight) return 2;
    if (form.Label4.foreColor() == kChoiceHighlight) return 3;
    return 0;
}

void lightChoice(frmTextLoad& form, int n) {
    if (n == 1) form.Label2_MouseMove();
    if (n == 2) form.Label3_MouseMove();
    if (n == 3) form.Label4_MouseMove();
}

void chooseIfOffered(frmTextLoad& form, int n) {
    if (form.ChoiceWait != -1 || n < 1 || n > 3) return;
    const platform::Label& label = n == 1 ? form.Label2 : n == 2 ? form.Label3 : form.Label4;
    if (!label.enabled()) return;
    chooseChoice(form, n);
}

void frmTextLoad::Timer1_Timer() {
    if (CharPos < 1) return;
    Label1.setVisible(false);

    // Mended: CharPos is an Integer, and past 32767 characters the original's position wrapped to -32768:
    // typing stopped silently and the marker never came. The position is counted in TypingPos; CharPos
    // follows it and holds at 32767 ("typing") beyond. A CharPos that another handler set (1 to start a line)
    // differs from what TypingPos would give and starts TypingPos there.
    if (CharPos != std::min(TypingPos, kCharPosCap)) TypingPos = CharPos;

    const std::u16string& text = recordText(int16_t(Snum - 1));
    const bool spaced = !platform::laidOutAsOriginal(host_.textLanguage());
    // A translation laid out by spaces is typed up to where the window cuts it.
    const size_t length = spaced ? typedLayout.of(*this, text, TypingPos == 1), typedLayout.shownLength() : text.size();
    if (size_t(TypingPos) > length) {
        CharPos = -1;
        TypingPos = 0;
        Picture1.CurrentX = 0;
        Picture1.CurrentY = 0;
        return;
    }

    if (spaced) {
        typeLaidOut(*this, text);
        TypingPos += 1;
        CharPos = int16_t(std::min(TypingPos, kCharPosCap));
        return;
    }

    const platform::Pixel kept = Picture1.foreColor();
    const double x0 = std::nearbyint(Picture1.CurrentX);
    const std::u16string_view character = std::u16string_view(text).substr(size_t(TypingPos) - 1, 1);

    // The measuring print: invisible, it only moves x.
    Picture1.setForeColor(Picture1.backColor());
    Picture1.Print(character);
    if (Picture1.CurrentX >= Picture1.ScaleWidth())
        Picture1.EndLine();
    else
        Picture1.CurrentX = x0;

    Picture1.setForeColor(kept);
    Picture1.Print(character);
    TypingPos += 1;
    CharPos = int16_t(std::min(TypingPos, kCharPosCap));
}

void frmTextLoad::Timer4_Timer() {
    if (CharPos == -1)
        Label1.setVisible(!Label1.visible());
    else
        Label1.setVisible(false);
}

void frmTextLoad::mnuTxtSpeed_Click() {
    if (!mnuTxtSpeed.checked) {
        // Typed text -> instant text.
        mnuTxtSpeed.checked = true;
        CharPos = 0;
        Picture1.Cls();
        if (!offersChoices(SceneTable(Snum))) {
            Label5.setEnabled(true);
            Label5.setCaption(std::u16string(windowText(*this, recordText(int16_t(Snum - 1)))));
        }
    } else {
        // Instant text -> typed text, from the first character again.
        mnuTxtSpeed.checked = false;
        Label5.setCaption(u"");
        Label5.setEnabled(false);
        CharPos = offersChoices(SceneTable(Snum)) ? int16_t(-1) : int16_t(1);
    }
}

void frmTextLoad::Label2_Click() { chooseChoice(*this, 1); }
void frmTextLoad::Label3_Click() { chooseChoice(*this, 2); }
void frmTextLoad::Label4_Click() { chooseChoice(*this, 3); }

void frmTextLoad::Label2_MouseMove() { colourChoices(*this, kChoiceHighlight, kChoicePlain, kChoicePlain); }
void frmTextLoad::Label3_MouseMove() { colourChoices(*this, kChoicePlain, kChoiceHighlight, kChoicePlain); }
void frmTextLoad::Label4_MouseMove() { colourChoices(*this, kChoicePlain, kChoicePlain, kChoiceHighlight); }
void frmTextLoad::MainPicture_MouseMove() { colourChoices(*this, kChoicePlain, kChoicePlain, kChoicePlain); }
void frmTextLoad::Picture1_MouseMove() { colourChoices(*this, kChoicePlain, kChoicePlain, kChoicePlain); }
void frmTextLoad::Form_MouseMove() { colourChoices(*this, kChoicePlain, kChoicePlain, kChoicePlain); }

}  // namespace morvane
