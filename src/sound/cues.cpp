// The nine sound cues: each sends its commands in order and leaves every result in ApiResult.

#include "shell/frmTextLoad.h"
#include "sound/cue_table.h"

namespace morvane {
namespace {

// Each send overwrites ApiResult, so after a cue it holds the last command's result. A failed
// command does not stop the ones after it; a close of an alias that is not open may fail without
// harm to the open that follows.
void sendCue(frmTextLoad& form, sound::Cue cue, int16_t n = 0) {
    for (const auto& command : sound::cueCommands(cue, form.programFolderText(), n)) form.mciSendStringA(command);
}

}  // namespace

void frmTextLoad::LogoMusic() { sendCue(*this, sound::Cue::LogoMusic); }
void frmTextLoad::OpeningMusic() { sendCue(*this, sound::Cue::OpeningMusic); }
void frmTextLoad::StopOpening() { sendCue(*this, sound::Cue::StopOpening); }
void frmTextLoad::EndingMusic() { sendCue(*this, sound::Cue::EndingMusic); }
void frmTextLoad::StopEnding() { sendCue(*this, sound::Cue::StopEnding); }
void frmTextLoad::SceneMusic(int16_t n) { sendCue(*this, sound::Cue::SceneMusic, n); }
// Skip passes over the sound effects (music still changes with the story).
void frmTextLoad::SoundSpon() {
    if (!forwarding.quiet()) sendCue(*this, sound::Cue::SoundSpon);
}
void frmTextLoad::SoundGaan() {
    if (!forwarding.quiet()) sendCue(*this, sound::Cue::SoundGaan);
}
void frmTextLoad::CloseAllSound() { sendCue(*this, sound::Cue::CloseAllSound); }

}  // namespace morvane
