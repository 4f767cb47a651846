// Speech: what is spoken for each kind of shown text and in which language, the speech extra's rules (once,
// no repeat, V, a choice taken stops the reading) over an engine of the test's own, the speech command's
// words, and a command that dies or never reads.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "extras/speech.h"
#include "platform/speech/speech_engine.h"

namespace {

using extras::ShownText;

TEST(SpokenLine, EachKindAsOneLine) {
    struct Case {
        ShownText shown;
        std::string line;
    };
    const Case cases[] = {
        {{"text", 2, "", "九月のはじめ。\n蝉が鳴く。", {}}, "九月のはじめ。 蝉が鳴く。"},
        {{"choices", 11, "A", "", {"森へ行く", "保健室", "やめる"}}, "1: 森へ行く, 2: 保健室, 3: やめる"},
        {{"notice", std::nullopt, "", "本ソフトは\x07\x7fフィクション", {}}, "本ソフトはフィクション"},
        {{"credits", std::nullopt, "", "企　画\nMorvane  Linux player", {}}, "企 画 Morvane Linux player"},
        {{"about", std::nullopt, "", "Morvane\n体験版", {}}, "Morvane 体験版"},
        {{"text", 3, "", " \n\u3000", {}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(extras::spokenLine(c.shown), c.line) << c.shown.kind;
}

TEST(SpokenLanguage, TheTranslationsWhereItChangedTheTextElseJapanese) {
    ShownText original{"text", 1, "", "蝉", {}};
    EXPECT_EQ(extras::spokenLanguage(original, ""), "ja");
    ShownText translated = original;
    translated.text = "Cicadas";
    translated.hasOriginal = true;
    translated.original = "蝉";
    EXPECT_EQ(extras::spokenLanguage(translated, "en"), "en");
    EXPECT_EQ(extras::spokenLanguage(translated, "pt_BR"), "pt-BR");
    EXPECT_EQ(extras::spokenLanguage(translated, "sr_RS.UTF-8@latin"), "sr-RS");
    // An entry the catalogue lacks shows the original, which is Japanese.
    ShownText untranslated = translated;
    untranslated.text = "蝉";
    EXPECT_EQ(extras::spokenLanguage(untranslated, "en"), "ja");
    ShownText choices{"choices", 4, "", "", {"Left", "右"}};
    choices.hasOriginal = true;
    choices.originalChoices = {"左", "右"};
    EXPECT_EQ(extras::spokenLanguage(choices, "fr"), "fr");
}

// An engine that notes what it was asked, for the test to wait on.
struct Heard {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> said;  // "say LINE [LANGUAGE]" or "stop"
    int made = 0;

    void note(std::string what) {
        std::lock_guard lock(mutex);
        said.push_back(std::move(what));
        changed.notify_all();
    }
    std::vector<std::string> waitFor(size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return said.size() >= count; });
        return said;
    }
};

struct NotingEngine final : platform::SpeechEngine {
    Heard& heard;
    explicit NotingEngine(Heard& h) : heard(h) {}
    void say(const std::string& line, const std::string& language) override { heard.note("say " + line + " [" + language + "]"); }
    void stop() override { heard.note("stop"); }
};

extras::Speech::EngineMaker noting(Heard& heard) {
    return [&heard] {
        ++heard.made;
        return std::make_unique<NotingEngine>(heard);
    };
}

// Each step waits for the engine, so that the newest-line-only queue keeps every line.
TEST(Speech, OnceEachNoRepeatAChoiceStopsAndVSwitches) {
    Heard heard;
    extras::Speech speech(noting(heard), true, "");
    speech.shown({"text", 1, "", "一", {}});
    heard.waitFor(1);
    speech.shown({"text", 1, "", "一", {}});  // the same line again: not repeated
    speech.shown({"choices", 2, "", "", {"右", "左"}});
    heard.waitFor(2);
    speech.chosen(2, 1, "右");
    heard.waitFor(3);
    speech.setOn(false);
    heard.waitFor(4);
    speech.shown({"text", 3, "", "三", {}});  // off: not spoken, but remembered
    speech.setOn(true);                        // on again: the text on screen
    heard.waitFor(5);
    speech.setOn(false);
    heard.waitFor(6);
    speech.setOn(true);                        // already spoken: not again
    speech.shown({"credits", std::nullopt, "", "終", {}});
    heard.waitFor(7);
    speech.revisited({"history", 1, "", "終", {}});  // asked for again: read again
    const std::vector<std::string> said = heard.waitFor(8);
    EXPECT_EQ(said, (std::vector<std::string>{"say 一 [ja]", "say 1: 右, 2: 左 [ja]", "stop", "stop", "say 三 [ja]",
                                              "stop", "say 終 [ja]", "say 終 [ja]"}));
    EXPECT_EQ(heard.made, 1);
}

TEST(Speech, OffFromTheStartOpensNoEngine) {
    Heard heard;
    {
        extras::Speech speech(noting(heard), false, "en");
        speech.shown({"text", 1, "", "一", {}});
        speech.chosen(1, 1, "x");
    }
    EXPECT_EQ(heard.made, 0);
}

TEST(CommandWords, SplitWithoutAShell) {
    struct Case {
        const char* command;
        std::vector<std::string> words;  // empty: refused
    };
    const Case cases[] = {
        {"open_jtalk -x /dic -m voice.htsvoice", {"open_jtalk", "-x", "/dic", "-m", "voice.htsvoice"}},
        {"  say\t-v  'My Voice'  ", {"say", "-v", "My Voice"}},
        {"a \"b \\\" c\" d\\ e", {"a", "b \" c", "d e"}},
        {"x 'it''s' \"\\n\"", {"x", "its", "\\n"}},
        {"echo $HOME `id` ~ > file; rm *", {"echo", "$HOME", "`id`", "~", ">", "file;", "rm", "*"}},
        {"''", {""}},
        {"a 'open", {}},
        {"a \"open", {}},
        {"a\\", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto words = platform::commandWords(c.command, &error);
        if (c.words.empty()) {
            EXPECT_FALSE(words) << c.command;
            EXPECT_FALSE(error.empty()) << c.command;
        } else {
            ASSERT_TRUE(words) << c.command << ": " << error;
            EXPECT_EQ(*words, c.words) << c.command;
        }
    }
}

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/morvane-speech-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(SpeechCommand, EachLineOnItsStandardInput) {
    TempDir dir;
    const std::string out = dir.path + "/heard.txt";
    {
        auto engine = platform::openSpeechCommand({"cp", "/dev/stdin", out});
        engine->say("一行目", "ja");
        engine->say("line two", "en");
    }
    // The program reads to the end of its input in its own time.
    std::string got;
    for (int n = 0; n < 500 && got != "一行目\nline two\n"; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        got.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(got, "一行目\nline two\n");
}

// In a child with an alarm: a write that waited would hang the test instead of failing it.
TEST(SpeechCommand, OneThatDiesOrNeverReadsDropsLinesSaidOnce) {
    struct Case {
        std::vector<std::string> argv;
        const char* said;
    };
    const Case cases[] = {
        {{"true"}, "no longer reads its input"},
        {{"sh", "-c", "exec >/dev/null 2>&1; sleep 30"}, "does not read fast enough"},
        {{"/nonexistent/speaker"}, "cannot start /nonexistent/speaker"},
    };
    for (const Case& c : cases) {
        auto result = testing_support::inChild(
            [&] {
                auto engine = platform::openSpeechCommand(c.argv);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const std::string line(200, 'x');
                for (int n = 0; n < 2000; ++n) engine->say(line, "ja");
                return 0;
            },
            20);
        EXPECT_EQ(result.code, 0) << c.argv[0] << ": " << result.stderrText;
        EXPECT_EQ(countOf(result.stderrText, c.said), 1) << result.stderrText;
        EXPECT_EQ(countOf(result.stderrText, "lines were dropped in all"), 1) << result.stderrText;
    }
}

}  // namespace
