#pragma once
// Speech: every text the game shows read aloud, once and whole, as it appears, for players who cannot read
// the screen or who learn by ear. The lines go to a speech engine (speech-dispatcher, or a program of the
// user's) on a thread of their own: nothing of speech waits in the game's thread.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "extras/story_observer.h"

namespace platform {
class SpeechEngine;
}

namespace extras {

// What is spoken for a shown text: the text with its line breaks as blanks, or the choices in order with
// their numbers ("1: ..., 2: ..."); empty when there is nothing to say.
std::string spokenLine(const ShownText& shown);
// The language a shown text is spoken in: translationLanguage (gettext's form, "pt_BR") as a BCP 47 tag
// ("pt-BR") when the translation changed what is shown, else Japanese ("ja"), the original's.
std::string spokenLanguage(const ShownText& shown, const std::string& translationLanguage);

class Speech final : public StoryObserver {
public:
    using EngineMaker = std::function<std::unique_ptr<platform::SpeechEngine>()>;
    // makeEngine is called on the speech thread the first time speech is on, so that a player who never
    // turns it on never opens the speech library.
    Speech(EngineMaker makeEngine, bool on, std::string translationLanguage);
    ~Speech() override;
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    void shown(const ShownText& text) override;
    // A line the player asked for again (the backlog's) is read again, even when it was the last one spoken.
    void revisited(const ShownText& text) override;
    // A choice taken ends the reading of the choices.
    void chosen(int record, int n, const std::string& caption) override;

    // Speech on or off (the V key); on again, the text on screen is read if it was not yet.
    void setOn(bool on);
    bool on() const { return on_; }
    // A line handed on is still being spoken, as far as the engine can tell: false while speech is off and
    // with an engine that cannot tell (a speech command). Read by the game's thread, it never waits.
    bool speaking() const;

private:
    struct Line {
        std::string text;  // empty: only stop
        std::string language;
    };
    // What the game's thread and the speech thread share. The speech thread holds it too, so that a thread
    // stuck in a hung speech service can be left behind at exit.
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake, finished;
        std::optional<Line> pending;  // only the newest: a newer line would cut off an older one anyway
        bool quit = false, done = false;
        // Set by the speech thread, read by the game's without the mutex.
        enum Tells { Unknown, Yes, No };
        std::atomic<int> tells{Unknown};
        std::atomic<bool> unsaid{false};  // a line posted that the engine has not yet been handed
        std::shared_ptr<std::atomic<bool>> engineSpeaking = std::make_shared<std::atomic<bool>>(false);
    };
    void post(Line line);
    static void run(std::shared_ptr<Queue> queue, EngineMaker makeEngine);

    EngineMaker makeEngine_;
    bool on_;
    std::string translationLanguage_;
    std::string current_, currentLanguage_;  // the text on screen, spoken or not
    std::string lastSpoken_;
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    bool started_ = false;
};

}  // namespace extras
