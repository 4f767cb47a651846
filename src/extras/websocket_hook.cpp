/*
 * Turns a command-line target into websocket server settings, and story events into messages for
 * that server's clients. Parsing fails with nullopt and a message that repeats the whole target.
 * Both message builders end in the same closing step, so a shown text and a taken choice carry
 * "sentence" and "time" alike. The hook remembers the last set of choices it was shown, and a
 * later choice is matched against that set, so shown must run before chosen for the original to be
 * found.
 */
#include "extras/websocket_hook.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/text/json.h"

namespace extras {

using platform::jsonString;

bool isWebSocketTarget(std::string_view target) { return target == "ws" || target.substr(0, 5) == "ws://"; }

std::optional<platform::WebSocketServerSettings> webSocketSettings(std::string_view target, std::string& error) {
    platform::WebSocketServerSettings settings;
    if (target == "ws") return settings;
    const auto bad = [&](const std::string& why) {
        error = "--text-hook " + std::string(target) + ": " + why;
        return std::nullopt;
    };
    if (target.substr(0, 5) != "ws://") return bad("a websocket is ws or ws://ADDRESS:PORT");
    std::string_view rest = target.substr(5);
    // One closing slash is forgiven. A longer path stays in the port text and fails the digit
    // check below.
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string address;
    std::string_view port;
    if (rest.substr(0, 1) == "[") {
        const size_t close = rest.find(']');
        // close is a valid index, so close + 1 is at most the size and substr cannot throw; the
        // colon found there does the same for close + 2.
        if (close == std::string_view::npos || rest.substr(close + 1, 1) != ":")
            return bad("an IPv6 address is written [ADDRESS]:PORT");
        address = std::string(rest.substr(1, close - 1));
        port = rest.substr(close + 2);
        in6_addr v6{};
        if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return bad("\"" + address + "\" is not an IPv6 address");
    } else {
        // The last colon splits, so an unbracketed ::1:80 gives the address ::1, which the IPv4
        // check then refuses.
        const size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) return bad("the port is missing (ws://ADDRESS:PORT)");
        address = std::string(rest.substr(0, colon));
        port = rest.substr(colon + 1);
        // inet_pton reads numeric addresses only, so the name has to be replaced first.
        if (address == "localhost") address = "127.0.0.1";
        in_addr v4{};
        if (inet_pton(AF_INET, address.c_str(), &v4) != 1)
            return bad("\"" + address + "\" is not an IPv4 address, [an IPv6 address] or localhost");
    }
    int n = 0;
    // Once n passes 65535 or a non-digit appears, n becomes 1 << 20 and stays there, so a long
    // port cannot overflow: 655360 goes 6553, 65536, then 1048576.
    for (char c : port) n = c >= '0' && c <= '9' && n <= 65535 ? n * 10 + (c - '0') : 1 << 20;
    if (port.empty() || n > 65535) return bad("the port is a number from 0 to 65535");
    settings.address = address;
    settings.port = n;
    return settings;
}

std::string isoTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // Minutes east of UTC. The sign is printed apart from the absolute values: -210 gives -03:30,
    // and -30 keeps its minus although its hour is 00.
    const int offset = int(local.tm_gmtoff / 60);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(millis),
                  offset < 0 ? '-' : '+', std::abs(offset) / 60 % 100, std::abs(offset) % 60);
    return text;
}

namespace {

// The JSON line's object, open for more keys.
std::string openObject(const ShownText& shown) {
    std::string line = textHookLine(shown, TextHookFormat::Json);
    return line.substr(0, line.size() - 2);  // without "}\n"
}

// The object must already hold a key, since a comma is written first.
std::string closeObject(std::string object, const std::string& sentence, const std::string& time) {
    return object + ", \"sentence\": " + jsonString(sentence) + ", \"time\": " + jsonString(time) + "}";
}

}  // namespace

std::string webSocketMessage(const ShownText& shown, TextHookFormat format, TextHookText text, const std::string& time) {
    const ShownText carried = carriedText(shown, text);
    if (format == TextHookFormat::Plain) {
        std::string line = textHookLine(carried, TextHookFormat::Plain);
        line.pop_back();
        return line;
    }
    // The keys come from the text as shown; the choice of carried text affects only "sentence".
    return closeObject(openObject(shown), textHookPlain(carried), time);
}

std::string chosenMessage(const ShownText& offered, int n, const std::string& caption, TextHookText text,
                          const std::string& time) {
    std::string original;
    // Captions are compared, not n; where two are equal, the later one's original is taken.
    for (size_t k = 0; k < offered.choices.size() && k < offered.originalChoices.size(); ++k)
        if (offered.choices[k] == caption) original = offered.originalChoices[k];
    const bool hasOriginal = offered.hasOriginal && !original.empty();
    std::string object = "{\"kind\": \"chosen\", \"record\": " +
                         (offered.record ? std::to_string(*offered.record) : std::string("null")) +
                         ", \"label\": " + (offered.record ? jsonString(offered.label) : std::string("null")) +
                         ", \"number\": " + std::to_string(n) + ", \"choice\": " + jsonString(caption);
    if (hasOriginal) object += ", \"original\": " + jsonString(original);
    return closeObject(object, hasOriginal && text == TextHookText::Original ? original : caption, time);
}

WebSocketHook::WebSocketHook(std::unique_ptr<platform::WebSocketServer> server, TextHookFormat format,
                             TextHookText text, std::function<std::string()> clock)
    : server_(std::move(server)), format_(format), text_(text), clock_(std::move(clock)) {
    // Calling an empty std::function throws, so one is never kept.
    if (!clock_) clock_ = isoTimeNow;
}

void WebSocketHook::shown(const ShownText& text) {
    // The about box is the program's, not the story's, as in the text hook.
    if (text.kind == "about") return;
    if (text.kind == "choices") offered_ = text;
    if (server_) server_->send(webSocketMessage(text, format_, text_, clock_()), true);
}

void WebSocketHook::chosen(int record, int n, const std::string& caption) {
    if (format_ == TextHookFormat::Plain || !server_) return;
    ShownText offered = offered_;
    // A set from another record, or none yet, is replaced by a blank one, so the message has no
    // "original" and its sentence is the caption.
    if (offered.record != record) {
        offered = ShownText{};
        offered.record = record;
    }
    server_->send(chosenMessage(offered, n, caption, text_, clock_()), false);
}

}  // namespace extras
