/*
 * Speaks the shown texts through an engine that lives on a thread of its own, so that a slow
 * engine does not hold up the game. Each text becomes one plain line with a language tag, and post
 * puts it in the queue's single pending slot, where a newer line replaces one not yet taken. The
 * thread takes the line and calls the engine; an empty line means stop. The queue is shared by
 * both sides, so the thread can finish with it after the Speech object is gone.
 */
#include "extras/speech.h"

#include <chrono>
#include <thread>

#include "extras/text_hook.h"
#include "platform/speech/speech_engine.h"

namespace extras {

std::string spokenLine(const ShownText& shown) {
    std::string line;
    if (shown.kind == "choices") {
        for (size_t n = 0; n < shown.choices.size(); ++n) {
            // Each caption is wrapped as a text of its own to go through the same conversion; the
            // captions Yes and No come out as "1: Yes, 2: No".
            ShownText one{"text", std::nullopt, "", shown.choices[n], {}};
            line += (n ? ", " : "") + std::to_string(n + 1) + ": " + textHookPlain(one);
        }
    } else {
        line = textHookPlain(shown);
    }
    // One line, its blanks (and the full-width one) run together: the engines read a line at a time.
    std::string out;
    bool blank = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const bool ideographic = line.compare(i, 3, "\u3000") == 0;
        if (line[i] == '\n' || line[i] == ' ' || ideographic) {
            blank = true;
            // The full-width blank is three bytes in UTF-8: two are skipped here and the third by
            // the loop.
            if (ideographic) i += 2;
            continue;
        }
        // A blank is written only when something follows it, and not before the first character,
        // so the line has none at either end.
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += line[i];
    }
    return out;
}

std::string spokenLanguage(const ShownText& shown, const std::string& translationLanguage) {
    // A translation equal to the original counts as untranslated and is spoken as Japanese.
    const bool translated = shown.hasOriginal && !translationLanguage.empty() &&
                            (shown.kind == "choices" ? shown.choices != shown.originalChoices : shown.text != shown.original);
    if (!translated) return "ja";
    // gettext's language[_TERRITORY][.charset][@variant] as language-TERRITORY.
    std::string tag = translationLanguage.substr(0, translationLanguage.find_first_of(".@"));
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

Speech::Speech(EngineMaker makeEngine, bool on, std::string translationLanguage)
    : makeEngine_(std::move(makeEngine)), on_(on), translationLanguage_(std::move(translationLanguage)) {}

Speech::~Speech() {
    if (!started_) return;
    std::unique_lock lock(queue_->mutex);
    queue_->quit = true;
    queue_->wake.notify_one();
    // The last line is handed on; a service that does not take it within the wait is left to the thread.
    queue_->finished.wait_for(lock, std::chrono::seconds(1), [this] { return queue_->done; });
}

void Speech::shown(const ShownText& text) {
    std::string line = spokenLine(text);
    if (line.empty()) return;
    // Remembered even while speech is off, so that setOn can speak the line still on screen.
    current_ = std::move(line);
    currentLanguage_ = spokenLanguage(text, translationLanguage_);
    if (!on_ || current_ == lastSpoken_) return;
    lastSpoken_ = current_;
    post({current_, currentLanguage_});
}

void Speech::revisited(const ShownText& text) {
    std::string line = spokenLine(text);
    if (!on_ || line.empty()) return;
    // Unlike shown, this speaks a line again even if it was the last one spoken, and leaves
    // current_ alone.
    lastSpoken_ = line;
    post({std::move(line), spokenLanguage(text, translationLanguage_)});
}

void Speech::chosen(int record, int n, const std::string& caption) {
    (void)record, (void)n, (void)caption;
    if (on_) post({});
}

void Speech::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    if (!on) {
        post({});
        return;
    }
    // A line that came while speech was off is spoken now; one already spoken is not repeated.
    if (current_.empty() || current_ == lastSpoken_) return;
    lastSpoken_ = current_;
    post({current_, currentLanguage_});
}

bool Speech::speaking() const {
    if (!on_ || !started_ || queue_->tells.load() == Queue::No) return false;
    // unsaid covers the time between post and the engine's taking the line, when the engine's own
    // flag is not yet up.
    return queue_->unsaid.load() || queue_->engineSpeaking->load();
}

void Speech::post(Line line) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->pending = std::move(line);
        // Set under the same lock as pending, so the thread cannot clear it for an older line
        // after a newer one is in.
        queue_->unsaid.store(true);
    }
    queue_->wake.notify_one();
    // The first post starts the thread, which finds the line already pending and needs no wake.
    // started_ has no lock, so calls to post must come from one thread.
    if (!started_) std::thread(run, queue_, makeEngine_).detach();
    started_ = true;
}

void Speech::run(std::shared_ptr<Queue> queue, EngineMaker makeEngine) {
    std::unique_ptr<platform::SpeechEngine> engine = makeEngine();
    queue->tells.store(engine && engine->tellSpeaking(queue->engineSpeaking) ? Queue::Yes : Queue::No);
    for (;;) {
        Line line;
        {
            std::unique_lock lock(queue->mutex);
            queue->wake.wait(lock, [&] { return queue->quit || queue->pending; });
            // pending is looked at before quit: a line still waiting at the end is handed on
            // first, and the next round leaves the loop.
            if (!queue->pending) break;
            line = std::move(*queue->pending);
            // Moving the line out leaves the optional engaged; without the reset the same slot
            // would be taken again.
            queue->pending.reset();
        }
        if (engine) {
            if (line.text.empty())
                engine->stop();
            else
                engine->say(line.text, line.language);
        }
        // Handed on: from here the engine's flag tells, unless a newer line waits.
        std::lock_guard lock(queue->mutex);
        if (!queue->pending) queue->unsaid.store(false);
    }
    // The engine goes before done is set, so the destructor's wait covers its shutdown as well.
    engine.reset();
    std::lock_guard lock(queue->mutex);
    queue->done = true;
    queue->finished.notify_all();
}

}  // namespace extras
