#include "UpdateServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct WinsockUse {
    WinsockUse() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

void StartWinsock() { static WinsockUse use; }

SOCKET BoundLoopbackSocket(int& port) {
    StartWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

std::string HeaderValue(const std::string& head, const char* name) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::string key = std::string("\r\n") + name + ":";
    size_t at = lower.find(key);
    if (at == std::string::npos) return std::string();
    size_t start = head.find_first_not_of(' ', at + key.size());
    size_t end = head.find("\r\n", start);
    return start == std::string::npos ? std::string() : head.substr(start, end - start);
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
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

}  // namespace

UpdateServer::UpdateServer() {
    listener_ = BoundLoopbackSocket(port_);
    listen(listener_, SOMAXCONN);
    acceptor_ = std::thread(&UpdateServer::AcceptLoop, this);
}

UpdateServer::~UpdateServer() {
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

void UpdateServer::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> guard(lock_);
    handler_ = std::move(handler);
}

std::string UpdateServer::Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<ServerRequest> UpdateServer::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

std::vector<std::string> UpdateServer::Paths() const {
    std::vector<std::string> paths;
    for (const ServerRequest& request : Requests()) paths.push_back(request.path);
    return paths;
}

void UpdateServer::AcceptLoop() {
    for (;;) {
        SOCKET connection = accept(listener_, nullptr, nullptr);
        if (connection == INVALID_SOCKET) return;
        // A reply the client refused stays unread; its sender gives up instead of waiting.
        DWORD sendTimeoutMs = 3000;
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeoutMs),
                   sizeof(sendTimeoutMs));
        std::lock_guard<std::mutex> guard(lock_);
        open_.push_back(connection);
        connections_.emplace_back(&UpdateServer::Serve, this, connection);
    }
}

void UpdateServer::Serve(SOCKET connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        int got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        head.append(buffer, got);
    }
    ServerRequest request;
    size_t pathStart = head.find(' ');
    size_t pathEnd = pathStart == std::string::npos ? pathStart : head.find(' ', pathStart + 1);
    if (pathEnd != std::string::npos) request.path = head.substr(pathStart + 1, pathEnd - pathStart - 1);
    if (pathStart != std::string::npos) request.method = head.substr(0, pathStart);
    request.userAgent = HeaderValue(head, "user-agent");

    Handler handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
        handler = handler_;
    }
    ServerReply reply = handler ? handler(request) : ServerReply{404, ""};
    // No caching anywhere: the download through the internet cache must ask every time.
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                         "\r\nContent-Type: text/plain\r\n" + reply.headers;
    if (reply.chunked) {
        answer += "Transfer-Encoding: chunked\r\n";
    } else {
        long long length = reply.claimedLength >= 0 ? reply.claimedLength : static_cast<long long>(reply.body.size());
        answer += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    answer += "Cache-Control: no-cache, no-store\r\nPragma: no-cache\r\nExpires: 0\r\nConnection: close\r\n\r\n";
    if (SendAll(connection, answer)) SendBody(connection, reply);
    shutdown(connection, SD_SEND);
    while (recv(connection, buffer, sizeof(buffer), 0) > 0) {
    }
    std::lock_guard<std::mutex> guard(lock_);
    open_.erase(std::find(open_.begin(), open_.end(), connection));
    closesocket(connection);
}

void UpdateServer::SendBody(SOCKET connection, const ServerReply& reply) {
    std::string piece = reply.chunked ? Chunk(reply.body) : reply.body;
    do {
        if (!SendAll(connection, piece)) return;
    } while (reply.endless && !piece.empty());
    if (reply.chunked) SendAll(connection, Chunk(std::string()));
}

std::string UnusedRoot() {
    int port = 0;
    SOCKET s = BoundLoopbackSocket(port);
    closesocket(s);
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}
