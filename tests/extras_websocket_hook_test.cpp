// The websocket hook's part that is not the network: the targets it takes, its messages (the text hook's
// JSON with "sentence" and "time", or the bare text), which of them stay current for late clients, and the
// chosen message. The server itself is tested with real clients (tests/shell/websocket_hook.sh).

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "extras/websocket_hook.h"

namespace {

using extras::ShownText;
using extras::TextHookFormat;
using extras::TextHookText;

TEST(WebSocketTarget, TakesWsAndLoopbackOrGivenAddressesRefusesTheRest) {
    struct Case {
        const char* target;
        const char* address;  // nullptr: refused
        int port;
    };
    const Case cases[] = {
        {"ws", "127.0.0.1", 6677},
        {"ws://127.0.0.1:6677", "127.0.0.1", 6677},
        {"ws://localhost:9001/", "127.0.0.1", 9001},
        {"ws://0.0.0.0:0", "0.0.0.0", 0},
        {"ws://[::1]:6677", "::1", 6677},
        {"ws://192.168.1.20:65535", "192.168.1.20", 65535},
        {"ws://127.0.0.1", nullptr, 0},
        {"ws://127.0.0.1:", nullptr, 0},
        {"ws://127.0.0.1:65536", nullptr, 0},
        {"ws://127.0.0.1:-1", nullptr, 0},
        {"ws://example.org:6677", nullptr, 0},
        {"ws://[::1:6677", nullptr, 0},
        {"ws://[zz]:6677", nullptr, 0},
        {"ws://1.2.3:80", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(extras::isWebSocketTarget(c.target)) << c.target;
        const auto settings = extras::webSocketSettings(c.target, error);
        // This has to be an ASSERT, because the checks below read through settings; a mismatch
        // ends the whole test, not just this case.
        ASSERT_EQ(settings.has_value(), c.address != nullptr) << c.target << ": " << error;
        if (!settings) {
            // rfind with position 0 can match only at the start, so 0 means the message begins
            // with the option and the target as typed; the reason after them is left open.
            EXPECT_EQ(error.rfind(std::string("--text-hook ") + c.target + ": ", 0), 0u) << error;
            continue;
        }
        EXPECT_EQ(settings->address, c.address) << c.target;
        EXPECT_EQ(settings->port, c.port) << c.target;
        EXPECT_EQ(settings->maxClients, 32);
    }
    for (const char* other : {"stdout", "clipboard", "wss://host:1", "ws.txt", "./ws"})
        EXPECT_FALSE(extras::isWebSocketTarget(other)) << other;
}

TEST(WebSocketMessage, TheTextHooksLineWithSentenceAndTimeOrTheBareText) {
    // The time is passed in rather than read from the clock, so whole messages can be compared
    // exactly.
    const std::string t = "2026-09-01T16:05:09.042+09:00";
    const ShownText text{"text", 12, "FOREST", "「森へ」\n", {}};
    // The last list runs parallel to the shown choices. The JSON carries both lists whichever text
    // is asked for; only "sentence" changes, joined by newlines, as in "Go\nStay" or "行く\n残る".
    const ShownText choices{"choices", 11, "A", "", {"Go", "Stay"}, true, "", {"行く", "残る"}};
    const ShownText translated{"text", 2, "", "Early September.", {}, true, "九月のはじめ。"};
    // With no record number, both record and label come out as null, whereas the translated text,
    // with record 2, keeps its empty label as "". There is no original either, so "sentence" falls
    // back to the shown text even when Original is asked for.
    const ShownText notice{"notice", std::nullopt, "", "本ソフトは", {}};
    struct Case {
        const ShownText& shown;
        TextHookFormat format;
        TextHookText text;
        std::string message;
    };
    const Case cases[] = {
        {text, TextHookFormat::Json, TextHookText::Shown,
         "{\"kind\": \"text\", \"record\": 12, \"label\": \"FOREST\", \"text\": \"「森へ」\\n\", \"sentence\": "
         "\"「森へ」\\n\", \"time\": \"" + t + "\"}"},
        {choices, TextHookFormat::Json, TextHookText::Shown,
         "{\"kind\": \"choices\", \"record\": 11, \"label\": \"A\", \"choices\": [\"Go\", \"Stay\"], \"original\": "
         "[\"行く\", \"残る\"], \"sentence\": \"Go\\nStay\", \"time\": \"" + t + "\"}"},
        {choices, TextHookFormat::Json, TextHookText::Original,
         "{\"kind\": \"choices\", \"record\": 11, \"label\": \"A\", \"choices\": [\"Go\", \"Stay\"], \"original\": "
         "[\"行く\", \"残る\"], \"sentence\": \"行く\\n残る\", \"time\": \"" + t + "\"}"},
        {translated, TextHookFormat::Json, TextHookText::Original,
         "{\"kind\": \"text\", \"record\": 2, \"label\": \"\", \"text\": \"Early September.\", \"original\": "
         "\"九月のはじめ。\", \"sentence\": \"九月のはじめ。\", \"time\": \"" + t + "\"}"},
        {notice, TextHookFormat::Json, TextHookText::Original,
         "{\"kind\": \"notice\", \"record\": null, \"label\": null, \"text\": \"本ソフトは\", \"sentence\": "
         "\"本ソフトは\", \"time\": \"" + t + "\"}"},
        {text, TextHookFormat::Plain, TextHookText::Shown, "「森へ」\n"},
        {choices, TextHookFormat::Plain, TextHookText::Shown, "[choices]\nGo\nStay"},
        {choices, TextHookFormat::Plain, TextHookText::Original, "[choices]\n行く\n残る"},
        {translated, TextHookFormat::Plain, TextHookText::Shown, "Early September."},
    };
    // The comparison is exact, so key order, spacing and the kept trailing newline of the first
    // text all count.
    for (const Case& c : cases) EXPECT_EQ(extras::webSocketMessage(c.shown, c.format, c.text, t), c.message);
}

TEST(WebSocketMessage, TimeIsIso8601WithMillisecondsAndTheOffset) {
    // regex_match must cover the whole string, so a time ending in "Z" or lacking its three
    // millisecond digits fails.
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(extras::isoTimeNow(), iso)) << extras::isoTimeNow();
}

// Stands in for the network: what the hook hands over, and whether it stays current.
class Outbox final : public platform::WebSocketServer {
public:
    // The hook owns the outbox, so the messages go to a list held by the test, which must outlive
    // the hook; the tests declare the list first.
    explicit Outbox(std::vector<std::pair<std::string, bool>>& sent) : sent_(sent) {}
    void send(std::string text, bool current) override { sent_.emplace_back(std::move(text), current); }
    void begin() override {}

private:
    std::vector<std::pair<std::string, bool>>& sent_;
};

TEST(WebSocketHook, EachShownTextStaysCurrentAChoiceTakenIsSaidOnceWithItsNumber) {
    std::vector<std::pair<std::string, bool>> sent;
    // The last argument replaces the clock, which makes every "time" the fixed "T".
    extras::WebSocketHook hook(std::make_unique<Outbox>(sent), TextHookFormat::Json, TextHookText::Original,
                               [] { return std::string("T"); });
    hook.shown({"choices", 11, "FIRST", "", {"Go", "Stay"}, true, "", {"行く", "残る"}});
    // The number is passed on as given and is not a position in the list: "Stay" is second of two
    // but has number 3, and still gets the second original, "残る".
    hook.chosen(11, 3, "Stay");
    hook.chosen(20, 1, "Elsewhere");  // a record whose choices were not seen: no label, no original
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[0].second);
    // The label and original come from the choices shown earlier for record 11. The false means
    // that a choice taken does not become the current message.
    EXPECT_EQ(sent[1], std::pair(std::string("{\"kind\": \"chosen\", \"record\": 11, \"label\": \"FIRST\", \"number\": "
                                             "3, \"choice\": \"Stay\", \"original\": \"残る\", \"sentence\": "
                                             "\"残る\", \"time\": \"T\"}"),
                                 false));
    // Without an original the key is left out, and "sentence" falls back to the choice itself
    // although this hook was made for Original.
    EXPECT_EQ(sent[2].first, "{\"kind\": \"chosen\", \"record\": 20, \"label\": \"\", \"number\": 1, \"choice\": "
                             "\"Elsewhere\", \"sentence\": \"Elsewhere\", \"time\": \"T\"}");

    // The plain format has no way to tell a choice taken from a text: nothing is sent for it.
    std::vector<std::pair<std::string, bool>> plain;
    extras::WebSocketHook bare(std::make_unique<Outbox>(plain), TextHookFormat::Plain, TextHookText::Shown);
    bare.shown({"text", 2, "", "一", {}});
    bare.chosen(11, 1, "Go");
    // Comparing the whole list shows both that the text was sent as current and that nothing
    // followed it.
    EXPECT_EQ(plain, (std::vector<std::pair<std::string, bool>>{{"一", true}}));
}

}  // namespace
