// The websocket server over libwebsockets. The library is opened on the server's own thread when the
// server starts, never at program start: it brings OpenSSL with it, whose mapping would otherwise come
// before the first frame. Everything of libwebsockets happens on that thread; the game's thread only puts
// messages in the outbox and wakes the loop.

#include <dlfcn.h>
#include <libwebsockets.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "backends/library_symbol.h"
#include "platform/diagnostics.h"
#include "backends/adapters.h"

namespace platform {

namespace {

// Serves text messages to websocket clients from one service loop. A message goes from send() into
// outbox_, from there through takeOutbox() into the queue of each connected client, and leaves in
// the writable callback, one message a call. The mutex guards what the callers share with the
// loop; the clients and their queues belong to the loop's thread alone and need no lock. The loop
// starts after begin(), and the destructor stops it, allowing a short time for the last messages.
// If the library or the port cannot be had, fail() turns send() into a no-op.
struct LwsApi {
    decltype(&::lws_set_log_level) set_log_level;
    decltype(&::lws_create_context) create_context;
    decltype(&::lws_context_destroy) context_destroy;
    decltype(&::lws_service) service;
    decltype(&::lws_cancel_service) cancel_service;
    decltype(&::lws_get_context) get_context;
    decltype(&::lws_context_user) context_user;
    decltype(&::lws_get_vhost_by_name) get_vhost_by_name;
    decltype(&::lws_get_vhost_listen_port) get_vhost_listen_port;
    decltype(&::lws_callback_on_writable) callback_on_writable;
    decltype(&::lws_write) write;
    decltype(&::lws_partial_buffered) partial_buffered;
    decltype(&::lws_close_reason) close_reason;
    decltype(&::lws_set_timeout) set_timeout;
    decltype(&::lws_is_final_fragment) is_final_fragment;
    decltype(&::lws_remaining_packet_payload) remaining_packet_payload;
    decltype(&::lws_return_http_status) return_http_status;
    decltype(&::lws_hdr_copy) hdr_copy;
    decltype(&::lws_callback_http_dummy) callback_http_dummy;
};

// The table, or nullptr with the reason in why.
const LwsApi* lwsApi(const char** why) {
    // Loaded once, on the first call; a failure is kept too, so later calls give the same reason
    // without trying again. The library is not closed afterwards, so the pointers stay good to the
    // end of the program.
    static const std::pair<LwsApi, const char*> loaded = [] {
        LwsApi a{};
        void* lib = dlopen("libwebsockets.so.17", RTLD_NOW | RTLD_LOCAL);
        if (!lib) lib = dlopen("libwebsockets.so", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return std::pair(a, "libwebsockets.so.17 is not installed (package libwebsockets17)");
        // The table counts only when each name is found; the && chain stops at the first one
        // missing. A function added to LwsApi needs its line here, or its slot stays null from
        // a{}.
        const bool ok =
            bindSymbol(lib, "lws_set_log_level", a.set_log_level) &&
            bindSymbol(lib, "lws_create_context", a.create_context) &&
            bindSymbol(lib, "lws_context_destroy", a.context_destroy) && bindSymbol(lib, "lws_service", a.service) &&
            bindSymbol(lib, "lws_cancel_service", a.cancel_service) &&
            bindSymbol(lib, "lws_get_context", a.get_context) && bindSymbol(lib, "lws_context_user", a.context_user) &&
            bindSymbol(lib, "lws_get_vhost_by_name", a.get_vhost_by_name) &&
            bindSymbol(lib, "lws_get_vhost_listen_port", a.get_vhost_listen_port) &&
            bindSymbol(lib, "lws_callback_on_writable", a.callback_on_writable) &&
            bindSymbol(lib, "lws_write", a.write) && bindSymbol(lib, "lws_partial_buffered", a.partial_buffered) &&
            bindSymbol(lib, "lws_close_reason", a.close_reason) && bindSymbol(lib, "lws_set_timeout", a.set_timeout) &&
            bindSymbol(lib, "lws_is_final_fragment", a.is_final_fragment) &&
            bindSymbol(lib, "lws_remaining_packet_payload", a.remaining_packet_payload) &&
            bindSymbol(lib, "lws_return_http_status", a.return_http_status) &&
            bindSymbol(lib, "lws_hdr_copy", a.hdr_copy) &&
            bindSymbol(lib, "lws_callback_http_dummy", a.callback_http_dummy);
        return std::pair(a, ok ? nullptr : "libwebsockets.so.17 lacks functions this program needs (4.x is required)");
    }();
    if (why) *why = loaded.second;
    return loaded.second ? nullptr : &loaded.first;
}

using Message = std::shared_ptr<const std::string>;

// One established connection. Session and the callbacks hold its address, so it lives in a
// std::list, where adding or removing other clients does not move it. queued must change together
// with queue, since the backlog limit is judged by it alone.
struct Client {
    struct lws* wsi = nullptr;
    std::list<Message> queue;
    size_t queued = 0;    // bytes in queue
    size_t incoming = 0;  // bytes of the message being received
    bool dropped = false;
};

// What libwebsockets keeps for each connection (zeroed by it, so plain data).
struct Session {
    Client* client;
};

std::string addressText(const std::string& address, int port) {
    const bool v6 = address.find(':') != std::string::npos;
    return "ws://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

class LwsServer final : public WebSocketServer {
public:
    explicit LwsServer(WebSocketServerSettings settings) : settings_(std::move(settings)) {
        // Started in the body, not in the initializer list: run() uses the mutex and other members
        // declared after thread_, and these are constructed only by now.
        thread_ = std::thread([this] { run(); });
    }

    ~LwsServer() override {
        {
            // stopping_ is atomic for the loop's sake, yet set under the mutex, so that run()
            // cannot miss the notification between testing its condition and going to sleep. The
            // lock also keeps context_ from being destroyed during cancel_service: run() clears
            // the pointer under the same lock first.
            std::lock_guard lock(mutex_);
            stopping_ = true;
            if (context_) api_->cancel_service(context_);
        }
        begun_.notify_one();
        thread_.join();
    }

    void begin() override {
        {
            std::lock_guard lock(mutex_);
            begin_ = true;
        }
        begun_.notify_one();
    }

    // The text is allocated once and shared by the outbox, the clients' queues and current_.
    // Before the context exists the message just waits in outbox_, with nothing to wake; run()
    // collects it later. A message sent with current set is also kept for clients that connect
    // afterwards.
    void send(std::string text, bool current) override {
        auto message = std::make_shared<const std::string>(std::move(text));
        std::lock_guard lock(mutex_);
        if (failed_) return;
        outbox_.emplace_back(std::move(message), current);
        if (context_) api_->cancel_service(context_);
    }

private:
    void run() {
        {
            std::unique_lock lock(mutex_);
            begun_.wait(lock, [this] { return begin_ || stopping_; });
            // Destroyed without begin(): the library is not even opened. If both flags are set,
            // the run goes on, so that messages already sent still get their chance.
            if (!begin_) return;
        }
        const char* why = nullptr;
        api_ = lwsApi(&why);
        if (!api_) return fail(std::string(why) + "; the websocket is off");
        api_->set_log_level(LLL_ERR, [](int, const char* line) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            diagnostic("text hook: libwebsockets: " + text);
        });
        // The library reads this array while the context lives; being a local of run(), it lasts
        // until after context_destroy. The Session size makes the library allocate one for each
        // connection, and the empty entry ends the list.
        const lws_protocols protocols[] = {
            {"text-hook", &LwsServer::callback, sizeof(Session), 4096, 0, this, 0},
            {nullptr, nullptr, 0, 0, 0, nullptr, 0},
        };
        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.port = settings_.port;
        info.iface = settings_.address.c_str();
        info.protocols = protocols;
        info.user = this;
        // -1 leaves the group and user of the process as they are.
        info.gid = -1;
        info.uid = -1;
        // The listening socket, the wake-up pipe and the clients, with room for handshakes under way; a
        // flood of connections beyond that waits in the kernel's backlog, and a handshake that does not come
        // within timeout_secs is closed.
        info.fd_limit_per_thread = unsigned(settings_.maxClients + 16);
        info.timeout_secs = 5;
        // Without this option a port already in use would not make create_context fail, and fail()
        // would not be reached.
        info.options = LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND;
        if (settings_.address.find(':') == std::string::npos) info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
        lws_context* context = api_->create_context(&info);
        if (!context) return fail("cannot listen on " + addressText(settings_.address, settings_.port));
        // With port 0 the system picks a free port, so the real one has to be asked for. "default"
        // is the name the library gives the vhost it makes along with the context.
        if (settings_.port == 0)
            diagnostic("text hook: listening on " +
                       addressText(settings_.address,
                                   api_->get_vhost_listen_port(api_->get_vhost_by_name(context, "default"))));
        {
            // Published only once the context is complete. api_ was set before, so a caller that
            // sees context_ under the lock can use api_ as well.
            std::lock_guard lock(mutex_);
            context_ = context;
        }
        // Messages sent before context_ was published woke nobody, so they are fetched here. Later
        // ones interrupt the service call and arrive through LWS_CALLBACK_EVENT_WAIT_CANCELLED.
        takeOutbox();
        while (!stopping_) api_->service(context, 0);
        // What was sent last (the exit notice) still reaches the clients that read, within a moment, and
        // each is told that the server goes away.
        takeOutbox();
        // Set after the last takeOutbox(), so a client is told goodbye only once its queue is
        // empty. Idle clients need the writable request below, or they would get no callback in
        // which to close.
        closing_ = true;
        for (Client& client : clients_) api_->callback_on_writable(client.wsi);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (!clients_.empty() && std::chrono::steady_clock::now() < until) {
            // A negative timeout handles what is ready and returns at once, so the 300 ms limit
            // holds even when no client stirs; the short sleep keeps the loop from spinning.
            api_->service(context, -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        {
            // Cleared before the context is destroyed, so that no send() wakes a context that is
            // gone. It must not be held during context_destroy, whose callbacks may take the mutex
            // in takeOutbox().
            std::lock_guard lock(mutex_);
            context_ = nullptr;
        }
        api_->context_destroy(context);
    }

    void fail(const std::string& why) {
        diagnostic("text hook: " + why + "; lines for the websocket are dropped");
        std::lock_guard lock(mutex_);
        // Set under the same lock that empties the outbox, so nothing can gather there afterwards
        // with no one to fetch it.
        failed_ = true;
        outbox_.clear();
    }

    static int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
        // The library calls a plain function; the server is found again through the context's user
        // pointer, set from info.user. This works even for callbacks made inside create_context,
        // before context_ is set.
        auto* server = static_cast<LwsServer*>(lwsApi(nullptr)->context_user(lwsApi(nullptr)->get_context(wsi)));
        return server->handle(wsi, reason, static_cast<Session*>(user), in, len);
    }

    int handle(lws* wsi, lws_callback_reasons reason, Session* session, void* in, size_t len) {
        switch (reason) {
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            takeOutbox();
            return 0;
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: {
            // The protocol's own version only (RFC 6455); the library would also take its drafts' and any
            // number it does not know.
            char version[8] = {};
            if (api_->hdr_copy(wsi, version, sizeof version, WSI_TOKEN_VERSION) < 0 || std::strcmp(version, "13") != 0)
                return 1;
            // Zero lets the handshake go on, nonzero refuses it. A dropped client still counts
            // until its CLOSED callback removes it from clients_.
            if (int(clients_.size()) < settings_.maxClients) return 0;
            if (!refusedSaid_)
                diagnostic("text hook: a websocket client was refused: " + std::to_string(settings_.maxClients) +
                           " are connected");
            refusedSaid_ = true;
            return 1;
        }
        case LWS_CALLBACK_ESTABLISHED:
            clients_.emplace_back();
            clients_.back().wsi = wsi;
            session->client = &clients_.back();
            // A newcomer gets the latest current message at once, instead of staying blank until
            // the next one is sent.
            if (current_) queueTo(clients_.back(), current_);
            return 0;
        case LWS_CALLBACK_CLOSED:
            if (session && session->client) {
                // Compared by address, as Session holds a pointer to the list's own element. This
                // is the one place where clients leave the list.
                clients_.remove_if([&](const Client& c) { return &c == session->client; });
                session->client = nullptr;
            }
            return 0;
        case LWS_CALLBACK_RECEIVE: {
            // What a client sends is of no use to the game; only its size is watched.
            Client* client = session ? session->client : nullptr;
            if (!client) return 0;
            // A message may come in several pieces, so the sizes are added up: 10000 bytes in
            // pieces of 4096 count 4096, 8192, 10000. A message of exactly maxIncoming passes, and
            // one over it is refused at the piece that crosses the limit, not at its end.
            client->incoming += len;
            if (client->incoming > settings_.maxIncoming) {
                api_->close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
                return -1;
            }
            // Both tests are needed: the final frame of a message can itself arrive in pieces, and
            // the count may restart only after the last of them.
            if (api_->is_final_fragment(wsi) && api_->remaining_packet_payload(wsi) == 0) client->incoming = 0;
            return 0;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            Client* client = session ? session->client : nullptr;
            if (!client || client->dropped) return -1;
            if (client->queue.empty()) {
                if (!closing_) return 0;
                // The library may still hold the unsent rest of an earlier write. Closing now
                // would cut that message short, so another writable callback is asked for first.
                if (api_->partial_buffered(wsi)) return api_->callback_on_writable(wsi), 0;
                api_->close_reason(wsi, LWS_CLOSE_STATUS_GOINGAWAY, nullptr, 0);
                return -1;
            }
            const Message message = client->queue.front();
            client->queue.pop_front();
            client->queued -= message->size();
            // The library writes the frame header into the LWS_PRE bytes before the payload, so
            // they must belong to the buffer. One buffer serves all clients, as their callbacks
            // run one after another.
            scratch_.resize(LWS_PRE + message->size());
            std::memcpy(scratch_.data() + LWS_PRE, message->data(), message->size());
            if (api_->write(wsi, scratch_.data() + LWS_PRE, message->size(), LWS_WRITE_TEXT) < int(message->size()))
                return -1;
            // One write a callback, so the next one has to be asked for. When closing it is asked
            // for even with the queue empty, to reach the goodbye above.
            if (!client->queue.empty() || closing_) api_->callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_HTTP:
            // A request that is not a websocket handshake.
            api_->return_http_status(wsi, HTTP_STATUS_NOT_FOUND, "This is a websocket: ws://");
            return -1;
        default:
            return api_->callback_http_dummy(wsi, reason, session, in, len);
        }
    }

    void takeOutbox() {
        std::vector<std::pair<Message, bool>> batch;
        {
            // Only the swap is done under the lock; callers of send() do not wait while the
            // messages are handed to the clients. A second call right after finds an empty outbox
            // and does nothing.
            std::lock_guard lock(mutex_);
            batch.swap(outbox_);
        }
        for (auto& [message, current] : batch) {
            if (current) current_ = message;
            for (Client& client : clients_) queueTo(client, message);
        }
    }

    void queueTo(Client& client, const Message& message) {
        if (client.dropped) return;
        client.queue.push_back(message);
        client.queued += message->size();
        // The new message counts too: with a limit of 65536, 65000 bytes waiting and 600 more make
        // 65600, and the client is dropped; exactly 65536 would pass.
        if (client.queued > settings_.clientBacklog) {
            // A client that does not read must not hold the others or the memory: it is closed.
            client.dropped = true;
            client.queue.clear();
            client.queued = 0;
            ++droppedClients_;
            if (droppedClients_ == 1)
                diagnostic("text hook: a websocket client that does not read was dropped (more than " +
                           std::to_string(settings_.clientBacklog / 1024) + " KiB waited for it)");
            // The asynchronous kill closes the connection later, from the service loop. Closing it
            // here could run the CLOSED callback and erase the client while takeOutbox() is still
            // walking clients_.
            api_->set_timeout(client.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
            return;
        }
        api_->callback_on_writable(client.wsi);
    }

    const WebSocketServerSettings settings_;
    const LwsApi* api_ = nullptr;
    std::thread thread_;

    // Shared with the callers' threads.
    std::mutex mutex_;
    lws_context* context_ = nullptr;
    std::vector<std::pair<Message, bool>> outbox_;
    bool failed_ = false;
    std::atomic<bool> stopping_{false};
    bool begin_ = false;
    std::condition_variable begun_;

    // The server's thread only.
    std::list<Client> clients_;
    Message current_;
    std::vector<unsigned char> scratch_;
    bool closing_ = false;
    bool refusedSaid_ = false;
    int droppedClients_ = 0;
};

}  // namespace

std::unique_ptr<WebSocketServer> startWebSocketServer(const WebSocketServerSettings& settings) {
    return std::make_unique<LwsServer>(settings);
}

}  // namespace platform
