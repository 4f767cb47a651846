// The text hook: its lines (JSON with every character escaped that must be, or the bare text), a file
// appended to, the clipboard, and FIFOs that never stall the writer.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "extras/text_hook.h"

namespace {

using extras::ShownText;
using extras::TextHook;
using extras::TextHookFormat;

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/morvane-hook-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(TextHookLine, JsonAndPlainForEachKind) {
    struct Case {
        ShownText shown;
        std::string json, plain;
    };
    const Case cases[] = {
        {{"text", 12, "FOREST", "「森へ」", {}},
         "{\"kind\": \"text\", \"record\": 12, \"label\": \"FOREST\", \"text\": \"「森へ」\"}\n", "「森へ」\n"},
        // Quotes, backslashes and every control character escaped; UTF-8 passes as it is. The plain line keeps
        // only the line breaks of the controls (C0, DEL and C1: an ESC sequence would reach a terminal).
        {{"text", 3, "A\"B", "say \"hi\"\\\n\t\x01\x1b[2J\x1f\x7f\u009b1m蝶\r", {}},
         "{\"kind\": \"text\", \"record\": 3, \"label\": \"A\\\"B\", \"text\": \"say \\\"hi\\\"\\\\\\n\\t\\u0001"
         "\\u001b[2J\\u001f\x7f\u009b1m蝶\\r\"}\n",
         "say \"hi\"\\\n[2J1m蝶\n"},
        {{"choices", 11, "", "", {"右へ", "左 \"へ\""}},
         "{\"kind\": \"choices\", \"record\": 11, \"label\": \"\", \"choices\": [\"右へ\", \"左 \\\"へ\\\"\"]}\n",
         "[choices]\n右へ\n左 \"へ\"\n"},
        {{"notice", std::nullopt, "", "本ソフトは", {}},
         "{\"kind\": \"notice\", \"record\": null, \"label\": null, \"text\": \"本ソフトは\"}\n", "本ソフトは\n"},
        {{"credits", std::nullopt, "", "企　画\nMorvane", {}},
         "{\"kind\": \"credits\", \"record\": null, \"label\": null, \"text\": \"企　画\\nMorvane\"}\n",
         "企　画\nMorvane\n"},
        // With a translation in use, the original beside what is shown; the plain line is what is shown.
        {{"text", 2, "", "Early September.", {}, true, "九月のはじめ。"},
         "{\"kind\": \"text\", \"record\": 2, \"label\": \"\", \"text\": \"Early September.\", \"original\": "
         "\"九月のはじめ。\"}\n",
         "Early September.\n"},
        {{"choices", 11, "A", "", {"Go", "Stay"}, true, "", {"行く", "残る"}},
         "{\"kind\": \"choices\", \"record\": 11, \"label\": \"A\", \"choices\": [\"Go\", \"Stay\"], \"original\": "
         "[\"行く\", \"残る\"]}\n",
         "[choices]\nGo\nStay\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extras::textHookLine(c.shown, TextHookFormat::Json), c.json);
        EXPECT_EQ(extras::textHookLine(c.shown, TextHookFormat::Plain), c.plain);
    }
}

// --text-hook-text original: the bare forms carry the original where a translation is shown; JSON both.
TEST(TextHookText, OriginalInTheBareFormsOnly) {
    TempDir dir;
    const std::string path = dir.path + "/hook.txt";
    std::vector<std::string> clipboard;
    const ShownText translated{"text", 2, "", "Early September.", {}, true, "九月のはじめ。"};
    const ShownText choices{"choices", 11, "", "", {"Go", "Stay"}, true, "", {"行く", "残る"}};
    const ShownText untranslated{"text", 3, "", "放課後", {}};
    {
        TextHook plain(path, TextHookFormat::Plain, {}, extras::TextHookText::Original);
        TextHook board("clipboard", TextHookFormat::Json, [&](const std::string& t) { clipboard.push_back(t); },
                       extras::TextHookText::Original);
        for (const ShownText& shown : {translated, choices, untranslated}) {
            plain.show(shown);
            board.show(shown);
        }
    }
    EXPECT_EQ(readAll(path), "九月のはじめ。\n[choices]\n行く\n残る\n放課後\n");
    EXPECT_EQ(clipboard, (std::vector<std::string>{"九月のはじめ。", "行く\n残る", "放課後"}));
    EXPECT_EQ(extras::carriedText(translated, extras::TextHookText::Shown).text, "Early September.");
}

TEST(TextHookFile, AppendedToLineByLineAndReadableAtOnce) {
    TempDir dir;
    const std::string path = dir.path + "/hook.txt";
    { std::ofstream(path) << "earlier\n"; }
    TextHook hook(path, TextHookFormat::Plain);
    hook.show({"text", 1, "", "一", {}});
    // Flushed per line: another reader sees it before the hook is closed.
    EXPECT_EQ(readAll(path), "earlier\n一\n");
    hook.show({"choices", 2, "", "", {"a", "b"}});
    EXPECT_EQ(readAll(path), "earlier\n一\n[choices]\na\nb\n");
    EXPECT_EQ(hook.dropped(), 0);
}

TEST(TextHookClipboard, GetsTheBareTextAndNothingIsWritten) {
    std::vector<std::string> clipboard;
    TextHook hook("clipboard", TextHookFormat::Json, [&](const std::string& t) { clipboard.push_back(t); });
    hook.show({"text", 5, "L", "蝶が\"舞う\"", {}});
    hook.show({"choices", 6, "", "", {"右", "左"}});
    EXPECT_EQ(clipboard, (std::vector<std::string>{"蝶が\"舞う\"", "右\n左"}));
}

// The writes happen in a child with an alarm: a hook that blocked would hang the test instead of failing it.
TEST(TextHookFifo, WithoutAReaderLinesAreDroppedWithOneMessageThenAReaderGetsTheNext) {
    TempDir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto result = testing_support::inChild(
        [&] {
            TextHook hook(fifo, TextHookFormat::Plain);
            for (int n = 0; n < 3; ++n) hook.show({"text", n, "", "lost", {}});
            CHILD_CHECK(hook.dropped() == 3);
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            CHILD_CHECK(reader >= 0);
            hook.show({"text", 4, "", "found", {}});
            char buffer[64] = {};
            CHILD_CHECK(read(reader, buffer, sizeof buffer - 1) == 6);
            CHILD_CHECK(std::string(buffer) == "found\n");
            return 0;
        },
        20);
    EXPECT_EQ(result.code, 0) << result.stderrText;
    EXPECT_EQ(countOf(result.stderrText, "text hook: cannot open"), 1) << result.stderrText;
}

TEST(TextHookFifo, AReaderThatNeverReadsLosesLinesButNeverHalfALine) {
    TempDir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto result = testing_support::inChild(
        [&] {
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            CHILD_CHECK(reader >= 0);
            TextHook hook(fifo, TextHookFormat::Json);
            // Far more than a pipe holds.
            const std::string text(200, 'x');
            for (int n = 0; n < 2000; ++n) hook.show({"text", n, "", text, {}});
            CHILD_CHECK(hook.dropped() > 0);
            std::string got;
            char buffer[4096];
            for (ssize_t k; (k = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(k));
            CHILD_CHECK(!got.empty());
            std::istringstream lines(got);
            int kept = 0;
            for (std::string line; std::getline(lines, line); ++kept)
                CHILD_CHECK(line == "{\"kind\": \"text\", \"record\": " + std::to_string(kept) +
                                        ", \"label\": \"\", \"text\": \"" + text + "\"}");
            CHILD_CHECK(kept + hook.dropped() == 2000);
            return 0;
        },
        20);
    EXPECT_EQ(result.code, 0) << result.stderrText;
    EXPECT_EQ(countOf(result.stderrText, "are dropped"), 1) << result.stderrText;
}

}  // namespace
