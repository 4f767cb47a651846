#pragma once
// A websocket server that passes text messages on to whoever connects, for the tools that read a game's
// text as it appears. It runs on a thread of its own: sending only hands the message over, so the caller
// never waits for a client, the network or the library. Defined by the adapter over libwebsockets.

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

struct WebSocketServerSettings {
    std::string address = "127.0.0.1";  // the address listened on: an IPv4 or IPv6 literal
    int port = 6677;                     // 0: one the system picks (the diagnostic line names it)
    int maxClients = 32;                 // more are refused at the handshake
    size_t clientBacklog = 1 << 20;      // bytes waiting for one client past which it is dropped
    size_t maxIncoming = 64 << 10;       // the longest message a client may send (read and ignored)
};

class WebSocketServer {
public:
    virtual ~WebSocketServer() = default;
    // Sends text (UTF-8) to every client connected now; current: also to each one that connects later,
    // until the next current message takes its place.
    virtual void send(std::string text, bool current) = 0;
    // Opens the library and listens, on the server's thread; messages sent before wait for it. Called
    // once the first frame is up, so that mapping the library (and OpenSSL with it) does not hold the
    // dynamic loader's lock on the way there.
    virtual void begin() = 0;
};

}  // namespace platform
