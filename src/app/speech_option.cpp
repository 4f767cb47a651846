/*
 * Builds the speech extra from the options, hands it to the form's extras and adds a key handler
 * that switches it. The engine is passed as a maker function, with a command taking precedence
 * over the speech service.
 */
#include "app/speech_option.h"

#include "extras/speech.h"
#include "extras/translation.h"
#include "platform/speech/speech_engine.h"
#include "platform/window/host.h"

namespace morvane {

void useSpeech(frmTextLoad& form, const Options& options) {
    extras::Speech::EngineMaker makeEngine;
    if (options.speakCommand) {
        // Checked when the option was read.
        std::vector<std::string> words = platform::commandWords(*options.speakCommand, nullptr).value_or(std::vector<std::string>{});
        // The words are captured by copy, so the maker does not depend on options still existing
        // when it is called.
        makeEngine = [words] { return platform::openSpeechCommand(words); };
    } else {
        platform::SpeechVoice voice;
        voice.type = options.speakVoice.value_or("");
        voice.rate = options.speakRate;
        voice.pitch = options.speakPitch;
        if (options.speakVolume) voice.volume = speechServiceVolume(*options.speakVolume);
        makeEngine = [voice] { return platform::openSpeechService(voice); };
    }
    const extras::Translation* translation = form.extras().translation();
    // An explicit speak setting decides; without one, speech starts on exactly when a command was
    // given.
    auto speech = std::make_unique<extras::Speech>(std::move(makeEngine), options.speak.value_or(options.speakCommand.has_value()),
                                                   translation ? translation->language() : std::string());
    // Taken before the move empties speech; the key handler keeps this plain pointer, so the extra
    // must outlive it.
    extras::Speech* speaking = speech.get();
    form.extras().useSpeech(std::move(speech));
    platform::Host& host = form.host();
    host.loop().keyTakers.push_back([speaking, &host](int key, int shift) {
        if (key != platform::KeyV || shift != 0) return false;
        speaking->setOn(!speaking->on());
        host.showNote(speaking->on() ? u"speech on" : u"speech off");
        return true;
    });
}

}  // namespace morvane
