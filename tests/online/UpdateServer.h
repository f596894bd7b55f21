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
    std::string method;
    std::string path;
    std::string userAgent;  // empty when the request carried none
};

struct ServerReply {
    int status = 200;
    std::string body;
    std::string headers;  // extra header lines, each ending in "\r\n"
    // Misbehaving replies: the body is sent again and again until the client goes away, as
    // chunks or under a Content-Length that claims more than ever comes.
    bool endless = false;
    bool chunked = false;
    long long claimedLength = -1;  // the Content-Length to send instead of the body's size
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
    static void SendBody(SOCKET connection, const ServerReply& reply);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    mutable std::mutex lock_;
    Handler handler_;
    std::vector<ServerRequest> requests_;
    std::vector<std::thread> connections_;
    // Connections still being served: a client that stops reading (one that refused a reply)
    // would otherwise keep its sender blocked past the end of the test.
    std::vector<SOCKET> open_;
    std::thread acceptor_;
};

// A root address on which nothing listens: the port of a socket that was just closed.
std::string UnusedRoot();
