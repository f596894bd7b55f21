// A small HTTP server on a loopback address inside the test process: it answers every request
// with what the test's handler returns and records what it was asked. Each connection carries
// one request and is closed after the reply.
#pragma once
#include <winsock2.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ServerRequest {
    std::string method;
    std::string path;       // with the query, as sent
    std::string userAgent;  // empty when the request carried none
    std::string head;       // the request line and header lines
    std::string body;       // as long as its Content-Length says
    // The value of a header line (name in any case), empty when the request had none.
    std::string Header(const char* name) const;
    // The value of name=... in the path's query, empty when it is not there.
    std::string QueryValue(const char* name) const;
    bool HasQueryName(const char* name) const;
};

struct ServerReply {
    int status = 200;
    std::string body;
    std::string headers;  // extra header lines, each ending in "\r\n"
    // Misbehaving replies: the body is sent again and again until the client goes away, as
    // chunks or under a Content-Length that claims more than ever comes.
    bool endless = false;
    bool chunked = false;
    long long claimedLength = -1;            // the Content-Length to send instead of the body's size
    std::string contentType = "text/plain";  // no Content-Type line when empty
    // Chunked replies send these pieces instead of the body as one chunk.
    std::vector<std::string> chunks;
    // Nothing is sent; the connection stays open until the client gives up or the server ends.
    bool silent = false;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<ServerReply(const ServerRequest&)>;

    // Serves 404 for everything until a handler is set. Listens on port 0 of 127.0.0.1 (a free
    // one) unless told otherwise; see Listening() for a port the system would not give.
    explicit LoopbackHttpServer(const std::string& address = "127.0.0.1", int port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Listening() const { return listener_ != INVALID_SOCKET; }
    void SetHandler(Handler handler);
    // From now on each connection is closed as soon as it is accepted, only counted: a port on
    // which nothing speaks what the client expects.
    void CloseOnAccept();
    const std::string& Address() const { return address_; }
    int Port() const { return port_; }
    // "http://<address>:<port>/"
    std::string Root() const;
    std::vector<ServerRequest> Requests() const;
    std::vector<std::string> Paths() const;
    // Connections accepted so far, whether or not they carried a request.
    int Connections() const;

private:
    void AcceptLoop();
    void Serve(SOCKET connection);
    ServerReply Answer(const ServerRequest& request);
    static void SendReply(SOCKET connection, const ServerRequest& request, const ServerReply& reply);

    std::string address_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    mutable std::mutex lock_;
    Handler handler_;
    std::vector<ServerRequest> requests_;
    int connectionCount_ = 0;
    bool closeOnAccept_ = false;
    std::vector<std::thread> connections_;
    // Connections still being served: a client that stops reading (one that refused a reply)
    // would otherwise keep its sender blocked past the end of the test.
    std::vector<SOCKET> open_;
    std::thread acceptor_;
};

// A root address on which nothing listens: the port of a socket that was just closed.
std::string UnusedRoot();
