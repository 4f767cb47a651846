#pragma once
// The text hook as a websocket, where the learners' reading tools (texthooker-ui, GameSentenceMiner and
// the like) listen by convention: each shown text is one message to every client, the JSON line of the
// text hook with "sentence" (the text to read) and "time" beside it, or the bare text; a choice taken is
// a message of its own. A client that connects late gets the current text first.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "extras/story_observer.h"
#include "extras/text_hook.h"
#include "platform/net/websocket_server.h"

namespace extras {

// The websocket a --text-hook target names: "ws" (127.0.0.1:6677, loopback only) or ws://ADDRESS:PORT with
// an IPv4 address, [an IPv6 address] or localhost, and a port from 0 (any free one) to 65535.
bool isWebSocketTarget(std::string_view target);
// nullopt, with a message in error, for a target that is not such a websocket.
std::optional<platform::WebSocketServerSettings> webSocketSettings(std::string_view target, std::string& error);

// The local time as ISO 8601 with milliseconds and the offset from UTC: 2026-09-01T16:05:09.042+09:00.
std::string isoTimeNow();

// The message for a shown text, at time.
std::string webSocketMessage(const ShownText& shown, TextHookFormat format, TextHookText text, const std::string& time);
// The message for choice n taken from the set offered (JSON only: nothing in the plain format).
std::string chosenMessage(const ShownText& offered, int n, const std::string& caption, TextHookText text,
                          const std::string& time);

class WebSocketHook final : public StoryObserver {
public:
    // clock gives the time put in each message (isoTimeNow when empty).
    WebSocketHook(std::unique_ptr<platform::WebSocketServer> server, TextHookFormat format, TextHookText text,
                  std::function<std::string()> clock = {});

    void shown(const ShownText& text) override;
    void chosen(int record, int n, const std::string& caption) override;

private:
    std::unique_ptr<platform::WebSocketServer> server_;
    TextHookFormat format_;
    TextHookText text_;
    std::function<std::string()> clock_;
    ShownText offered_;  // the last set of choices, for the chosen message's label and original
};

}  // namespace extras
