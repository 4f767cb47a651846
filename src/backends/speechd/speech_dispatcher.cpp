// speech-dispatcher through libspeechd, opened at run time: the game starts and plays without it, and a
// player who never asks for speech never maps it.

#include <dlfcn.h>
#include <speech-dispatcher/libspeechd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "backends/library_symbol.h"
#include "platform/diagnostics.h"
#include "platform/speech/speech_engine.h"

namespace platform {

namespace {

struct SpeechdApi {
    decltype(&::spd_open2) open2;
    decltype(&::spd_close) close;
    decltype(&::spd_say) say;
    decltype(&::spd_cancel) cancel;
    decltype(&::spd_set_language) set_language;
    decltype(&::spd_set_voice_type) set_voice_type;
    decltype(&::spd_set_voice_rate) set_voice_rate;
    decltype(&::spd_set_voice_pitch) set_voice_pitch;
    decltype(&::spd_set_volume) set_volume;
    // Optional: without it the engine cannot tell when a line has been spoken.
    decltype(&::spd_set_notification_on) set_notification_on;
};

const SpeechdApi* speechdApi(std::string& why) {
    struct Loaded {
        SpeechdApi api{};
        std::string why;
    };
    static const Loaded loaded = [] {
        Loaded l;
        void* lib = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            l.why = "libspeechd.so.2 is not installed (package libspeechd2)";
            return l;
        }
        SpeechdApi& a = l.api;
        const bool ok = bindSymbol(lib, "spd_open2", a.open2) && bindSymbol(lib, "spd_close", a.close) &&
                        bindSymbol(lib, "spd_say", a.say) && bindSymbol(lib, "spd_cancel", a.cancel) &&
                        bindSymbol(lib, "spd_set_language", a.set_language) &&
                        bindSymbol(lib, "spd_set_voice_type", a.set_voice_type) &&
                        bindSymbol(lib, "spd_set_voice_rate", a.set_voice_rate) &&
                        bindSymbol(lib, "spd_set_voice_pitch", a.set_voice_pitch) &&
                        bindSymbol(lib, "spd_set_volume", a.set_volume);
        if (!ok) l.why = "libspeechd.so.2 lacks functions this program needs";
        bindSymbol(lib, "spd_set_notification_on", a.set_notification_on);
        return l;
    }();
    why = loaded.why;
    return loaded.why.empty() ? &loaded.api : nullptr;
}

SPDVoiceType voiceType(const std::string& name) {
    static constexpr struct {
        const char* name;
        SPDVoiceType type;
    } kTypes[] = {{"male1", SPD_MALE1},     {"male2", SPD_MALE2},         {"male3", SPD_MALE3},
                  {"female1", SPD_FEMALE1}, {"female2", SPD_FEMALE2},     {"female3", SPD_FEMALE3},
                  {"child_male", SPD_CHILD_MALE}, {"child_female", SPD_CHILD_FEMALE}};
    for (const auto& t : kTypes)
        if (name == t.name) return t.type;
    return SPD_UNSPECIFIED;
}

// When the line being spoken ends. libspeechd calls its notifications on its own thread with no pointer of
// ours, so the one connection's watch is reached through here.
struct EndWatch {
    // The message being spoken; the largest value while its say has not returned, so that the end of the line
    // before, arriving then, is not taken for this one's.
    std::atomic<size_t> current{0};
    std::atomic<size_t> lastEnded{0};
    std::shared_ptr<std::atomic<bool>> speaking;
};

std::mutex watchMutex;
std::shared_ptr<EndWatch> watched;

void lineEnded(size_t message, size_t client, SPDNotificationType type) {
    (void)client, (void)type;
    std::shared_ptr<EndWatch> watch;
    {
        std::lock_guard lock(watchMutex);
        watch = watched;
    }
    if (!watch) return;
    size_t seen = watch->lastEnded.load();
    while (seen < message && !watch->lastEnded.compare_exchange_weak(seen, message)) {
    }
    if (message >= watch->current.load()) watch->speaking->store(false);
}

class SpeechDispatcher final : public SpeechEngine {
public:
    explicit SpeechDispatcher(const SpeechVoice& voice) : voice_(voice) {
        // A daemon that goes away must give a failed write on its socket, not end the game.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~SpeechDispatcher() override {
        // Closing ends the library's notification thread; only then is the watch let go.
        disconnect();
        std::lock_guard lock(watchMutex);
        if (watch_ && watched == watch_) watched.reset();
    }

    void say(const std::string& line, const std::string& language) override {
        if (watch_) {
            watch_->current.store(SIZE_MAX);
            watch_->speaking->store(true);
        }
        const int message = sayNow(line, language);
        if (!watch_) return;
        if (message <= 0 || !notified_) return ended();
        watch_->current.store(size_t(message));
        // Its end may have come before its number did.
        if (watch_->lastEnded.load() >= size_t(message)) ended();
    }

    void stop() override {
        if (connection_ && d_->cancel(connection_) != 0) lost("it did not take the stop");
        if (watch_) ended();
    }

    bool tellSpeaking(std::shared_ptr<std::atomic<bool>> speaking) override {
        std::string why;
        const SpeechdApi* api = speechdApi(why);
        if (!api || !api->set_notification_on) return false;
        watch_ = std::make_shared<EndWatch>();
        watch_->speaking = std::move(speaking);
        std::lock_guard lock(watchMutex);
        watched = watch_;
        return true;
    }

private:
    // The line's message number, or 0 when it was not taken.
    int sayNow(const std::string& line, const std::string& language) {
        if (!connect()) return 0;
        if (language != language_) {
            if (d_->set_language(connection_, language.c_str()) != 0) {
                lost("it refused the language " + language);
                return 0;
            }
            language_ = language;
        }
        // The new line takes the place of the one being spoken, as a screen reader's interruption does.
        d_->cancel(connection_);
        const int message = d_->say(connection_, SPD_TEXT, line.c_str());
        if (message < 0) lost("it did not take the line");
        return message < 0 ? 0 : message;
    }

    void ended() {
        watch_->current.store(0);
        watch_->speaking->store(false);
    }

    bool connect() {
        if (connection_) return true;
        std::string why;
        if (!d_ && !(d_ = speechdApi(why))) {
            if (!librarySaid_) diagnostic("speech: " + why + "; nothing is spoken");
            librarySaid_ = true;
            return false;
        }
        char* error = nullptr;
        // The notifications of a line's end come on the library's own thread, which only the threaded mode has.
        connection_ = d_->open2("morvane", "main", nullptr, watch_ ? SPD_MODE_THREADED : SPD_MODE_SINGLE, nullptr, 1, &error);
        if (!connection_) {
            std::string why = error ? error : "no answer";
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            if (!silentSaid_) diagnostic("speech: cannot reach speech-dispatcher (" + why + "); silent until it answers");
            silentSaid_ = true;
            std::free(error);
            return false;
        }
        std::free(error);
        if (silentSaid_) diagnostic("speech: speech-dispatcher answers again");
        silentSaid_ = false;
        language_.clear();
        // Only what the player set: the rest stays as the user configured speech-dispatcher.
        const SPDVoiceType type = voiceType(voice_.type);
        if (type != SPD_UNSPECIFIED) d_->set_voice_type(connection_, type);
        if (voice_.rate) d_->set_voice_rate(connection_, *voice_.rate);
        if (voice_.pitch) d_->set_voice_pitch(connection_, *voice_.pitch);
        if (voice_.volume) d_->set_volume(connection_, *voice_.volume);
        notified_ = false;
        if (watch_) {
            // A daemon started again numbers its messages from the start again.
            watch_->lastEnded.store(0);
            connection_->callback_end = lineEnded;
            connection_->callback_cancel = lineEnded;
            // A daemon that refuses them cannot tell a line's end: auto-forward then keeps its own pace.
            notified_ = d_->set_notification_on(connection_, SPD_END) == 0 && d_->set_notification_on(connection_, SPD_CANCEL) == 0;
        }
        return true;
    }

    // The daemon went away or failed: silent from here, and connected again at the next line.
    void lost(const std::string& why) {
        if (!silentSaid_) diagnostic("speech: speech-dispatcher stopped answering (" + why + "); silent until it answers");
        silentSaid_ = true;
        disconnect();
    }

    void disconnect() {
        if (connection_) d_->close(connection_);
        connection_ = nullptr;
    }

    SpeechVoice voice_;
    const SpeechdApi* d_ = nullptr;
    SPDConnection* connection_ = nullptr;
    std::string language_;
    std::shared_ptr<EndWatch> watch_;
    bool notified_ = false;
    bool librarySaid_ = false;
    bool silentSaid_ = false;
};

}  // namespace

std::unique_ptr<SpeechEngine> openSpeechService(const SpeechVoice& voice) {
    return std::make_unique<SpeechDispatcher>(voice);
}

}  // namespace platform
