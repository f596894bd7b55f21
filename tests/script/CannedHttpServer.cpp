#include "CannedHttpServer.h"

#include <zlib.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace {

const std::string kPlainText = [] {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "the plain reply text, ";
    return text;
}();

// "中文" in UTF-8, whatever the compiler's execution character set.
const char kChineseUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";

ServerReply Reply(int status, const std::string& body, const std::string& contentType,
                  const std::string& headers = std::string()) {
    ServerReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    reply.headers = headers;
    return reply;
}

ServerReply StatusReply(int status) {
    std::string headers;
    if (status == 401) headers = "WWW-Authenticate: Basic realm=\"tests\"\r\n";
    if (status == 407) headers = "Proxy-Authenticate: Basic realm=\"tests\"\r\n";
    return Reply(status, status == 204 ? "" : "status body", "text/plain", headers);
}

// Compressed when the request accepts the kind, plain otherwise.
ServerReply CompressedReply(const ServerRequest& request, const std::string& kind) {
    if (request.Header("Accept-Encoding").find(kind) == std::string::npos) return Reply(200, kPlainText, "");
    return Reply(200, Compress(kPlainText, kind == "gzip" ? 15 + 16 : 15), "", "Content-Encoding: " + kind + "\r\n");
}

// megabytes of zeros, gzipped once per size for the whole run.
const std::string& GzippedZeros(int megabytes) {
    static std::mutex lock;
    static std::map<int, std::string> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto found = cache.find(megabytes);
    if (found == cache.end()) {
        found =
            cache.emplace(megabytes, Compress(std::string(static_cast<size_t>(megabytes) << 20, '\0'), 15 + 16)).first;
    }
    return found->second;
}

ServerReply EchoReply(const ServerRequest& request) {
    std::string text = request.method + " " + request.path;
    for (const char* name : {"User-Agent", "Referer", "X-Test", "X-Second", "Content-Type"}) {
        text += std::string("\n") + name + "=" + request.Header(name);
    }
    return Reply(200, text + "\nbody=" + request.body, "text/plain");
}

// n bytes of the alphabet over and over, chunked 100000 bytes a piece when asked.
ServerReply BigReply(const ServerRequest& request) {
    size_t size = static_cast<size_t>(std::strtoull(request.QueryValue("n").c_str(), nullptr, 10));
    std::string payload(size, '\0');
    for (size_t i = 0; i < size; ++i) payload[i] = static_cast<char>('a' + i % 26);
    ServerReply reply = Reply(200, std::string(), "");
    if (!request.HasQueryName("chunked")) {
        reply.body = std::move(payload);
        return reply;
    }
    reply.chunked = true;
    for (size_t start = 0; start < size; start += 100000) reply.chunks.push_back(payload.substr(start, 100000));
    return reply;
}

ServerReply CannedReply(const ServerRequest& request) {
    const std::string path = request.path.substr(0, request.path.find('?'));
    if (path == "/plain") return Reply(200, "hello plain", "text/plain");
    if (path == "/nul") return Reply(200, std::string("abc\0def", 7), "text/plain");
    if (path == "/chunked") {
        ServerReply reply = Reply(200, std::string(), "text/plain");
        reply.chunked = true;
        reply.chunks = {"first-", "second-", "third"};
        return reply;
    }
    if (path == "/charset-lower") return Reply(200, kChineseUtf8, "text/html; charset=utf-8");
    if (path == "/charset-upper") return Reply(200, kChineseUtf8, "text/html; charset=UTF-8");
    if (path.compare(0, 8, "/status/") == 0) return StatusReply(std::atoi(path.c_str() + 8));
    if (path == "/gzip" || path == "/deflate") return CompressedReply(request, path.substr(1));
    if (path == "/zeros-gzip") {
        std::string megabytes = request.QueryValue("mb");
        return Reply(200, GzippedZeros(megabytes.empty() ? 50 : std::atoi(megabytes.c_str())), "",
                     "Content-Encoding: gzip\r\n");
    }
    if (path == "/cookie")
        return Reply(200, "cookies", "", "Set-Cookie: first=1; path=/\r\nSet-Cookie: second=2; path=/\r\n");
    if (path == "/echo") return EchoReply(request);
    if (path == "/big") return BigReply(request);
    if (path == "/lying-long") {
        ServerReply reply = Reply(200, "0123456789", "");
        reply.claimedLength = 1000;
        return reply;
    }
    if (path == "/lying-short") {
        ServerReply reply = Reply(200, "abcdefghijklmnopqrst", "");
        reply.claimedLength = 5;
        return reply;
    }
    if (path == "/stall") {
        ServerReply reply;
        reply.silent = true;
        return reply;
    }
    return Reply(404, "no such reply", "");
}

}  // namespace

CannedHttpServer::CannedHttpServer() {
    main_.SetHandler(CannedReply);
    running = main_.Listening();
    port = main_.Port();
    // One loopback host after another, so that another test process's server does not take
    // this one's place.
    for (int n = 1; n < 60; ++n) {
        const std::string host = "127.83.87." + std::to_string(n);
        auto send = std::make_unique<LoopbackHttpServer>(host, 80);
        if (!send->Listening()) continue;  // taken, or low ports are not allowed here
        auto secure = std::make_unique<LoopbackHttpServer>(host, 443);
        if (!secure->Listening()) continue;
        send->SetHandler(CannedReply);
        secure->CloseOnAccept();
        send_ = std::move(send);
        secure_ = std::move(secure);
        sendHost = host;
        break;
    }
}

std::string CannedHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

int CannedHttpServer::SecureConnections() const { return secure_ ? secure_->Connections() : 0; }

const CannedHttpServer& TestHttpServer() {
    // Lives as long as the process and its threads end with it: no connection the HTTP library
    // still holds open at the end can delay the exit.
    static const CannedHttpServer* server = new CannedHttpServer;
    return *server;
}

std::string Compress(const std::string& data, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
