#pragma once
// Speech from the options: the speech extra as one more observer of the game, its engine (speech-dispatcher
// or --speak-command) and its key, V, which switches it while playing.

#include "app/options.h"
#include "shell/frmTextLoad.h"

namespace morvane {

// Before the first step. The extra is there whether or not speech starts on, so that V can turn it on; off,
// it opens nothing.
void useSpeech(frmTextLoad& form, const Options& options);

// speech-dispatcher's volume (-100 ... 100) for the setting's 0 ... 100.
inline int speechServiceVolume(int volume) { return volume * 2 - 100; }

}  // namespace morvane
