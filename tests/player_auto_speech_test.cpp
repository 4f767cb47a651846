// Auto-forward with speech: with an engine that tells when a line has been spoken, a line stays until it has
// been heard out and its own delay has passed, whichever is later; with one that cannot tell, or speech off,
// only the delay counts.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extras/speech.h"
#include "platform/speech/speech_engine.h"
#include "player_fixture.h"

namespace player_test {
namespace {

// The test's engine: each line said is "speaking" until the test says it is done.
struct Voice {
    std::mutex mutex;
    std::vector<std::string> said;
    std::shared_ptr<std::atomic<bool>> speaking;

    size_t count() {
        std::lock_guard lock(mutex);
        return said.size();
    }
    // Real time: the lines reach the engine on the speech thread.
    bool waitFor(size_t n) {
        for (int guard = 0; guard < 1000 && count() < n; ++guard) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return count() >= n;
    }
    void done() {
        std::lock_guard lock(mutex);
        if (speaking) speaking->store(false);
    }
};

struct VoiceEngine final : platform::SpeechEngine {
    Voice& voice;
    bool tells;
    VoiceEngine(Voice& v, bool t) : voice(v), tells(t) {}
    void say(const std::string& line, const std::string& language) override {
        (void)language;
        std::lock_guard lock(voice.mutex);
        if (voice.speaking) voice.speaking->store(true);
        voice.said.push_back(line);
    }
    void stop() override { voice.done(); }
    bool tellSpeaking(std::shared_ptr<std::atomic<bool>> speaking) override {
        if (!tells) return false;
        std::lock_guard lock(voice.mutex);
        voice.speaking = std::move(speaking);
        return true;
    }
};

class AutoSpeech : public PlayerTest {};

TEST_F(AutoSpeech, AutoWaitsForTheSpokenLineOnlyWhenTheEngineTells) {
    struct Case {
        const char* what;
        bool tells, on;
        bool waits;  // still on the first line once its delay has long passed
    };
    const Case cases[] = {
        {"an engine that tells", true, true, true},
        {"an engine that cannot tell", false, true, false},
        {"speech off", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        Voice voice;
        text(1, u"一行目");
        text(2, u"二行目");
        text(3, u"三行目");
        f().extras().forwarding.autoBaseMs = 300;
        f().extras().forwarding.autoPerCharacterMs = 0;
        f().extras().useSpeech(std::make_unique<extras::Speech>(
            [&voice, tells = c.tells] { return std::make_unique<VoiceEngine>(voice, tells); }, c.on, ""));
        f().NextScene();
        ASSERT_EQ(f().Snum, 2);
        if (c.on) {
            ASSERT_TRUE(voice.waitFor(1));
        }
        host().key(platform::KeyA);
        host().keyUp(platform::KeyA);
        // Typed, then the delay three times over.
        host().advance(3000);
        if (c.waits)
            EXPECT_EQ(f().Snum, 2);
        else
            EXPECT_GT(f().Snum, 2);
        EXPECT_EQ(f().extras().speaking(), c.waits);
        if (!c.waits) continue;
        // Heard out: the delay has long passed, so the game goes on at the next tick.
        voice.done();
        host().advance(50);
        EXPECT_EQ(f().Snum, 3);
        EXPECT_TRUE(f().forwarding.autoForward());
        // A line heard out before it is even typed whole still stays its own delay.
        ASSERT_TRUE(voice.waitFor(2));
        voice.done();
        host().advance(200);
        EXPECT_EQ(f().Snum, 3);
        host().advance(2800);
        EXPECT_EQ(f().Snum, 4);
        // And the next one, not heard out, stays.
        ASSERT_TRUE(voice.waitFor(3));
        host().advance(3000);
        EXPECT_EQ(f().Snum, 4);
    }
}

}  // namespace
}  // namespace player_test
