// The text hook's websocket server alone, for the protocol tests: each line of standard input is sent to
// the clients ("current " before it: kept for clients that come later); at the end of the input it stops.
//   websocket_feed PORT [CLIENT_BACKLOG_BYTES [MAX_CLIENTS]]   (port 0: one the system picks, said on stderr)

#include <cstdlib>
#include <iostream>
#include <string>

#include "backends/adapters.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: websocket_feed PORT [CLIENT_BACKLOG_BYTES [MAX_CLIENTS]]\n";
        return 2;
    }
    platform::WebSocketServerSettings settings;
    settings.port = std::atoi(argv[1]);
    if (argc > 2) settings.clientBacklog = std::strtoul(argv[2], nullptr, 10);
    if (argc > 3) settings.maxClients = std::atoi(argv[3]);
    const auto server = platform::startWebSocketServer(settings);
    server->begin();
    std::string line;
    while (std::getline(std::cin, line)) {
        const bool current = line.rfind("current ", 0) == 0;
        server->send(current ? line.substr(8) : line, current);
    }
    return 0;
}
