// The scene step: one call plays the scene record at Snum and moves Snum on. The step's plan (step_plan.h)
// says which records it reads, since the flag command and GOTO move Snum in the middle of the step; this
// carries it out on the window in the player's order of events.

#include "platform/diagnostics.h"
#include "platform/window/host.h"
#include "platform/text/text_codec.h"
#include "player/choice_text.h"
#include "player/scene_guards.h"
#include "player/shown_text.h"
#include "player/scene_view.h"
#include "player/step_plan.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {

using platform::diagnostic;

std::string quoted(const std::u16string& text) { return "\"" + platform::toUtf8(text) + "\""; }

// What the text hook gets for a text or the choices of the record at n.
extras::ShownText shownOfRecord(frmTextLoad& form, const char* kind, int16_t n) {
    extras::ShownText shown;
    shown.kind = kind;
    shown.record = n;
    shown.label = platform::toUtf8(passageLabel(form.SceneTable, n));
    shown.hasOriginal = form.extras().translation() != nullptr;
    return shown;
}

// The choices of the record at Snum go up and wait for their click.
void putUpChoices(frmTextLoad& form) {
    form.Label5.setEnabled(false);
    platform::Label* labels[] = {&form.Label2, &form.Label3, &form.Label4};
    SceneRecord& record = form.SceneTable(form.Snum);
    const std::u16string* choices[] = {&record.Select1, &record.Select2, &record.Select3};
    std::u16string* targets[] = {&record.Select1Label, &record.Select2Label, &record.Select3Label};
    // Mended: a missing choice is not offered; its empty label would jump to the first record
    // without a label. It stays disabled, so a click on its place does nothing while choices show.
    for (int n = 0; n < 3; ++n) labels[n]->setEnabled(!choices[n]->empty());
    extras::ShownText shown = shownOfRecord(form, "choices", form.Snum);
    for (int n = 0; n < 3; ++n) {
        ChoiceParts parts = splitAtBar(*choices[n]);
        *targets[n] = std::move(parts.target);
        std::u16string caption =
            translated(form.extras().translation(), textContexts(form.SceneTable, form.Snum, n + 1), parts.caption);
        if (labels[n]->enabled()) {
            shown.choices.push_back(platform::toUtf8(caption));
            if (shown.hasOriginal) shown.originalChoices.push_back(platform::toUtf8(parts.caption));
        }
        labels[n]->setCaption(std::move(caption));
    }
    fitChoicesToText(form);
    form.extras().shown(shown);
    form.ChoiceWait = -1;
    form.ChoiceLitSinceShown = false;
}

// The text of the record at Snum: typed from the next tick on, or shown whole when text comes at once.
void startText(frmTextLoad& form) {
    // Whole, when the step starts it: the typewriter and the mode switch show the same text again.
    extras::ShownText shown = shownOfRecord(form, "text", form.Snum);
    shown.text = platform::toUtf8(form.recordText(form.Snum));
    if (shown.hasOriginal) shown.original = platform::toUtf8(form.SceneTable(form.Snum).Text);
    form.extras().shown(shown);
    if (form.mnuTxtSpeed.checked)
        form.Label5.setCaption(std::u16string(windowText(form, form.recordText(form.Snum))));
    else
        form.CharPos = 1;
}

}  // namespace

bool sceneStepRefuses(const frmTextLoad& form) {
    if (form.Timer3.enabled()) return true;
    if (form.CharPos >= 1) return true;
    if (form.FadeMode != kFadeIdle) return true;
    // Mended: a scenario without an end marker ran the original past its table. Past record 1000 the story
    // is over: the step does nothing, so Snum neither reads outside the table nor runs on.
    if (form.Snum > SceneTableArray::kLast) return true;
    return false;
}

void hideChoices(frmTextLoad& form) {
    if (form.mnuTxtSpeed.checked) form.Label5.setEnabled(true);
    form.Label2.setEnabled(false);
    form.Label3.setEnabled(false);
    form.Label4.setEnabled(false);
    form.Label2.setCaption(u"");
    form.Label3.setCaption(u"");
    form.Label4.setCaption(u"");
}

void advanceSnum(frmTextLoad& form) {
    form.Snum = int16_t(form.Snum + 1);
    if (form.Snum == SceneTableArray::kLast + 1)
        diagnostic("the story ran past record 1000 without an end marker; the scene no longer steps");
}

void frmTextLoad::NextScene() {
    // Not while the opening runs, text is typed or a fade goes on, nor past the table.
    if (sceneStepRefuses(*this)) return;

    // The whole step is planned from the table and the flags as they are now; what follows carries it out
    // in the order the player sees it.
    const StepPlan plan = planStep(SceneTable, Snum, Flags);
    auto advance = [this] { advanceSnum(*this); };

    // Once the step runs, a choice that waited has been made; the text window starts empty.
    if (ChoiceWait == -1) ChoiceWait = 0;
    Picture1.Cls();
    Label5.setCaption(u"");

    // An end marker hides the text window and starts the end fade; the rest of the record still plays.
    if (plan.endMarker) {
        Picture1.setVisible(false);
        Label5.setVisible(false);
        FadeMode = kEndFadeRequest;
    }

    // The flag command, then the jump of the record it leaves Snum on. A jump to a label that no record
    // carries ends the step on the record that jumps: nothing more of it is played, choices left from before
    // go, and Snum moves one on so that the next click goes on with the story.
    LabelMissing = false;
    if (plan.flag) DoFlag(*plan.flag);
    if (plan.gotoJumps) Snum = SnumChange(SceneTable(Snum).GotoLabel);
    if (plan.missing != StepPlan::NoLabelMissing) {
        hideChoices(*this);
        advance();
        return;
    }
    if (extras_.observed()) extras_.at(Snum, platform::toUtf8(passageLabel(SceneTable, Snum)));
    const RecordPlay& play = plan.play;

    // The record's choices go up, or the choices left from before come down.
    // Mended: a record with SelectOn but no choice that is not empty (a lone "SELECT1:" line) put up no
    // choice to click and yet waited for one, for ever. It is played as a record without choices.
    if (SceneTable(Snum).SelectOn == -1 && !play.choices)
        diagnostic("record " + std::to_string(Snum) +
                   ": SELECT is given but all three choices are empty; the record is played without choices");
    if (play.choices)
        putUpChoices(*this);
    else
        hideChoices(*this);

    // A screen command (clear the view, fade it out, fade to the record's picture) ends the step.
    if (play.screen == ScreenCommand::NotANumber) {
        // Mended: the original stopped with a type error on a screen command that is no number.
        diagnostic("record " + std::to_string(Snum) + ": GCLS " + quoted(SceneTable(Snum).Gcls) +
                   " is not a number from -32768 to 32767; no screen command");
    }
    if (endsStep(play.screen)) {
        if (play.screen == ScreenCommand::Clear) {
            MainPicture.setPicture(nullptr);
        } else if (play.screen == ScreenCommand::FadeOut) {
            FadeMode = kFadeOutRequest;
        } else {
            Master.LoadPicture(SceneTable(Snum).Grp);
            FadeMode = kWipeInRequest;
        }
        // Mended: the original advanced Snum here also when this step had put choices up, so a choice
        // click then read the target labels of the record after the one on screen. Snum stays on the
        // record with the choices, as it does without a screen command.
        if (ChoiceWait != -1) advance();
        return;
    }

    // The text: typed from the next tick on, or shown whole when text comes at once.
    // Mended: the original gave a record with both text and choices no sound meaning: the typewriter typed
    // the text of the record before it over the choice lines (Snum stays on the choices) and the instant
    // label put the record's own text under them. The choices take the window alone, which is what the
    // mode switch already shows while choices are up.
    if (play.text) startText(*this);

    // The pictures of the view and of the CG box. The first record of a game always sets both, an empty name
    // giving no picture.
    if (Snum <= 1) {
        MainPicture.LoadPicture(SceneTable(Snum).Grp);
        Image1.LoadPicture(SceneTable(Snum).Cg);
        Master.setPicture(MainPicture.picture());
    } else {
        if (!SceneTable(Snum).Grp.empty()) MainPicture.LoadPicture(SceneTable(Snum).Grp);
        if (!SceneTable(Snum).Cg.empty()) Image1.LoadPicture(SceneTable(Snum).Cg);
    }

    // Sprite clearing: the view goes back to its picture.
    if (SceneTable(Snum).ChrGclsOn == -1) MainPicture.Cls();

    // The sprite, drawn over the view at its x.
    if (SceneTable(Snum).ChrOn == -1) {
        const std::u16string& chr = SceneTable(Snum).Chr;
        const SpritePlace sprite = spritePlace(chr);
        if (sprite.x) {
            LoadSpritePair(sprite.name, PicExt, Picture2, Picture3);
            DrawSprite(MainPicture, Picture2, Picture3, *sprite.x, 0);
        } else {
            // Mended: the original stopped with a type error or an overflow on such an x.
            diagnostic("record " + std::to_string(Snum) + ": the sprite x in CHR " + quoted(chr) +
                       " is not a number from -32768 to 32767; no sprite drawn");
        }
    }

    // The sound effect, then the music.
    if (play.spon) SoundSpon();
    if (play.gaan) SoundGaan();
    if (play.music != 0) SceneMusic(int16_t(play.music));

    // On to the next record, unless choices wait for their click.
    if (ChoiceWait != -1) advance();
}

void showPlacedRecord(frmTextLoad& form, int16_t record, bool marker) {
    form.Snum = record;
    form.ChoiceWait = 0;
    form.CharPos = 0;
    form.TypingPos = 0;
    form.Picture1.Cls();
    form.Picture1.setVisible(true);
    form.Label5.setVisible(true);
    form.Label5.setCaption(u"");
    if (form.extras().observed()) form.extras().at(record, platform::toUtf8(passageLabel(form.SceneTable, record)));
    const RecordPlay play = playOf(form.SceneTable(record));
    if (play.choices)
        putUpChoices(form);
    else
        hideChoices(form);
    if (play.text) {
        startText(form);
        form.Snum = int16_t(record + 1);  // the typewriter types the record before Snum
        // All of it typed at once, as the timer types it (through its handler, so whoever watches the ticks
        // sees them); then the marker blinks.
        const size_t length = form.recordText(record).size();
        for (size_t tick = 0; form.CharPos >= 1 && tick <= length + 1; ++tick)
            if (form.Timer1.onTimer) form.Timer1.onTimer();
        form.Snum = record;
    } else {
        form.CharPos = marker && !form.mnuTxtSpeed.checked ? int16_t(-1) : int16_t(0);
    }
    if (form.ChoiceWait != -1) advanceSnum(form);
}

}  // namespace morvane
