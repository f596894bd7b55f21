#include "LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

struct WinsockUse {
    WinsockUse() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

void StartWinsock() { static WinsockUse use; }

// A listening socket on address:port (port 0: a free one), or INVALID_SOCKET when the system
// refuses the address or the port is taken; port receives the port bound.
SOCKET ListeningSocket(const std::string& address, int& port) {
    StartWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    // Another process on the same address and port must fail here, not share the port.
    BOOL exclusive = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof(exclusive));
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(static_cast<u_short>(port));
    int length = sizeof(bound);
    if (inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1 ||
        bind(s, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 || listen(s, SOMAXCONN) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    port = ntohs(bound.sin_port);
    return s;
}

std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 407:
            return "Proxy Authentication Required";
        case 500:
            return "Internal Server Error";
        default:
            return "Error";
    }
}

bool SendAll(SOCKET connection, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        int now = send(connection, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (now <= 0) return false;
        sent += static_cast<size_t>(now);
    }
    return true;
}

std::string Chunk(const std::string& piece) {
    char size[32];
    std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
    return size + piece + "\r\n";
}

// Reads until the end of the header lines and then the body its Content-Length announces.
ServerRequest ReadRequest(SOCKET connection) {
    std::string bytes;
    char buffer[4096];
    size_t headEnd;
    while ((headEnd = bytes.find("\r\n\r\n")) == std::string::npos) {
        int got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        bytes.append(buffer, got);
    }
    ServerRequest request;
    request.head = headEnd == std::string::npos ? bytes : bytes.substr(0, headEnd + 2);
    size_t pathStart = request.head.find(' ');
    size_t pathEnd = pathStart == std::string::npos ? pathStart : request.head.find(' ', pathStart + 1);
    if (pathEnd != std::string::npos) request.path = request.head.substr(pathStart + 1, pathEnd - pathStart - 1);
    if (pathStart != std::string::npos) request.method = request.head.substr(0, pathStart);
    request.userAgent = request.Header("User-Agent");
    if (headEnd == std::string::npos) return request;
    request.body = bytes.substr(headEnd + 4);
    size_t length = static_cast<size_t>(std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10));
    while (request.body.size() < length) {
        int got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        request.body.append(buffer, got);
    }
    return request;
}

void SendBody(SOCKET connection, const ServerReply& reply) {
    if (!reply.chunked) {
        do {
            if (!SendAll(connection, reply.body)) return;
        } while (reply.endless && !reply.body.empty());
        return;
    }
    const std::vector<std::string> pieces = reply.chunks.empty() ? std::vector<std::string>{reply.body} : reply.chunks;
    bool sentSome = false;
    do {
        for (const std::string& piece : pieces) {
            if (piece.empty()) continue;
            if (!SendAll(connection, Chunk(piece))) return;
            sentSome = true;
        }
    } while (reply.endless && sentSome);
    SendAll(connection, Chunk(std::string()));
}

}  // namespace

std::string ServerRequest::Header(const char* name) const {
    const std::string lower = Lowered(head);
    const std::string key = "\r\n" + Lowered(name) + ":";
    size_t at = lower.find(key);
    if (at == std::string::npos) return std::string();
    size_t start = head.find_first_not_of(' ', at + key.size());
    if (start == std::string::npos) return std::string();
    size_t end = head.find("\r\n", start);
    std::string value = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    value.erase(value.find_last_not_of(" \t\r") + 1);
    return value;
}

bool ServerRequest::HasQueryName(const char* name) const {
    size_t query = path.find('?');
    if (query == std::string::npos) return false;
    const std::string key = name;
    for (size_t at = query + 1; at <= path.size();) {
        size_t end = std::min(path.find('&', at), path.size());
        size_t equals = std::min(path.find('=', at), end);
        if (path.compare(at, equals - at, key) == 0 && equals - at == key.size()) return true;
        at = end + 1;
    }
    return false;
}

std::string ServerRequest::QueryValue(const char* name) const {
    const std::string key = std::string(name) + "=";
    size_t query = path.find('?');
    if (query == std::string::npos) return std::string();
    for (size_t at = query + 1; at < path.size();) {
        size_t end = std::min(path.find('&', at), path.size());
        if (path.compare(at, key.size(), key) == 0) return path.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return std::string();
}

LoopbackHttpServer::LoopbackHttpServer(const std::string& address, int port) : address_(address), port_(port) {
    listener_ = ListeningSocket(address_, port_);
    if (Listening()) acceptor_ = std::thread(&LoopbackHttpServer::AcceptLoop, this);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    if (!Listening()) return;
    closesocket(listener_);
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(lock_);
        connections.swap(connections_);
        for (SOCKET connection : open_) shutdown(connection, SD_BOTH);
    }
    for (std::thread& connection : connections) connection.join();
}

void LoopbackHttpServer::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> guard(lock_);
    handler_ = std::move(handler);
}

void LoopbackHttpServer::CloseOnAccept() {
    std::lock_guard<std::mutex> guard(lock_);
    closeOnAccept_ = true;
}

std::string LoopbackHttpServer::Root() const { return "http://" + address_ + ":" + std::to_string(port_) + "/"; }

std::vector<ServerRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

std::vector<std::string> LoopbackHttpServer::Paths() const {
    std::vector<std::string> paths;
    for (const ServerRequest& request : Requests()) paths.push_back(request.path);
    return paths;
}

int LoopbackHttpServer::Connections() const {
    std::lock_guard<std::mutex> guard(lock_);
    return connectionCount_;
}

void LoopbackHttpServer::AcceptLoop() {
    for (;;) {
        SOCKET connection = accept(listener_, nullptr, nullptr);
        if (connection == INVALID_SOCKET) return;
        std::lock_guard<std::mutex> guard(lock_);
        ++connectionCount_;
        if (closeOnAccept_) {
            closesocket(connection);
            continue;
        }
        // A reply the client refused stays unread; its sender gives up instead of waiting.
        DWORD sendTimeoutMs = 3000;
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeoutMs),
                   sizeof(sendTimeoutMs));
        open_.push_back(connection);
        connections_.emplace_back(&LoopbackHttpServer::Serve, this, connection);
    }
}

ServerReply LoopbackHttpServer::Answer(const ServerRequest& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
        handler = handler_;
    }
    return handler ? handler(request) : ServerReply{404, ""};
}

void LoopbackHttpServer::Serve(SOCKET connection) {
    ServerRequest request = ReadRequest(connection);
    ServerReply reply = Answer(request);
    if (!reply.silent) {
        SendReply(connection, request, reply);
        shutdown(connection, SD_SEND);
    }
    char buffer[4096];
    while (recv(connection, buffer, sizeof(buffer), 0) > 0) {
    }
    std::lock_guard<std::mutex> guard(lock_);
    open_.erase(std::find(open_.begin(), open_.end(), connection));
    closesocket(connection);
}

void LoopbackHttpServer::SendReply(SOCKET connection, const ServerRequest& request, const ServerReply& reply) {
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    if (!reply.contentType.empty()) answer += "Content-Type: " + reply.contentType + "\r\n";
    answer += reply.headers;
    const bool bodyless = reply.status == 204 || reply.status == 304;
    if (reply.chunked) {
        answer += "Transfer-Encoding: chunked\r\n";
    } else if (!bodyless) {
        long long length = reply.claimedLength >= 0 ? reply.claimedLength : static_cast<long long>(reply.body.size());
        answer += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    // No caching anywhere: a download through the internet cache must ask every time.
    answer += "Cache-Control: no-cache, no-store\r\nPragma: no-cache\r\nExpires: 0\r\nConnection: close\r\n\r\n";
    if (SendAll(connection, answer) && request.method != "HEAD" && !bodyless) SendBody(connection, reply);
}

std::string UnusedRoot() {
    int port = 0;
    SOCKET s = ListeningSocket("127.0.0.1", port);
    closesocket(s);
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}
