// A small HTTP server on 127.0.0.1 for the online tests, inside the test process: it answers
// every request with what the test's handler returns and records what it was asked.
#pragma once
#include <winsock2.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ServerRequest {
    std::string path;
    std::string userAgent;  // empty when the request carried none
};

struct ServerReply {
    int status = 200;
    std::string body;
};

class UpdateServer {
public:
    using Handler = std::function<ServerReply(const ServerRequest&)>;

    // Serves 404 for everything until a handler is set.
    UpdateServer();
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    void SetHandler(Handler handler);
    // "http://127.0.0.1:<port>/"
    std::string Root() const;
    std::vector<ServerRequest> Requests() const;
    std::vector<std::string> Paths() const;

private:
    void AcceptLoop();
    void Serve(SOCKET connection);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    mutable std::mutex lock_;
    Handler handler_;
    std::vector<ServerRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A root address on which nothing listens: the port of a socket that was just closed.
std::string UnusedRoot();
