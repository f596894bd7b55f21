// The three GETs.
#include "HttpClient.h"

#include <cstdlib>

#include "AppInfo.h"
#include "HttpReading.h"
#include "HttpRedirect.h"
#include "HttpUrl.h"
#include "TextHelpers.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr DWORD kTimeoutMs = 10 * 1000;
// Redirects are followed by RedirectChain, not by the library.
constexpr DWORD kRawGetFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                               INTERNET_FLAG_NO_AUTO_REDIRECT;

// The request of one hop: its connection must live as long as the request.
struct RawExchange {
    UniqueInternetHandle connection;
    UniqueInternetHandle request;
    int status = -1;
};

// A GET; referer null for none.
bool SendRawRequest(HINTERNET session, const ParsedUrl& parsed, const char* referer, RawExchange& exchange) {
    exchange.connection.Reset();
    exchange.request.Reset();
    exchange.connection = UniqueInternetHandle(InternetConnectW(session, Utf8ToWide(parsed.server).c_str(), parsed.port,
                                                                nullptr, nullptr, parsed.service, 0, 0));
    if (!exchange.connection) return false;
    DWORD timeout = kTimeoutMs;
    InternetSetOptionW(exchange.connection.Get(), INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));

    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    DWORD flags = kRawGetFlags | (parsed.secure ? INTERNET_FLAG_SECURE : 0);
    std::wstring wideReferer = referer ? Utf8ToWide(referer) : std::wstring();
    exchange.request =
        UniqueInternetHandle(HttpOpenRequestW(exchange.connection.Get(), nullptr, Utf8ToWide(parsed.object).c_str(),
                                              nullptr, referer ? wideReferer.c_str() : nullptr, acceptTypes, flags, 0));
    if (!exchange.request || !HttpSendRequestExW(exchange.request.Get(), nullptr, nullptr, 0, 0) ||
        !HttpEndRequestW(exchange.request.Get(), nullptr, 0, 0)) {
        return false;
    }
    exchange.status = QueryStatusCode(exchange.request.Get());
    return true;
}

// The shared steps of HttpGetRaw (no agent, Content-Length read) and HttpGetRawEx (agent,
// whole body in 1024-byte pieces).
long RawGet(std::string& text, const std::string& url, const char* agent, const char* referer, bool wholeBody,
            size_t maxBytes) {
    text.clear();
    ParsedUrl parsed;
    std::string start = url;
    if (!ParseUrl(start, parsed)) {
        start = "http://" + url;
        if (!ParseUrl(start, parsed)) return kHttpFailure;
    }
    if (parsed.port == INTERNET_DEFAULT_HTTPS_PORT) return kHttpRefused;

    std::wstring wideAgent = agent ? Utf8ToWide(agent) : std::wstring();
    UniqueInternetHandle session(
        InternetOpenW(agent ? wideAgent.c_str() : nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return kHttpFailure;
    RawExchange exchange;
    for (RedirectChain chain(start);;) {
        if (!SendRawRequest(session.Get(), parsed, referer, exchange)) return kHttpFailure;
        if (!IsRedirectStatus(exchange.status)) break;
        std::string location;
        QueryHeader(exchange.request.Get(), HTTP_QUERY_LOCATION, location);
        if (!chain.Follow(location) || !ParseUrl(chain.Current(), parsed)) return kHttpFailure;
        if (parsed.port == INTERNET_DEFAULT_HTTPS_PORT) return kHttpRefused;
    }
    HINTERNET request = exchange.request.Get();
    if (exchange.status == HTTP_STATUS_DENIED || exchange.status == HTTP_STATUS_PROXY_AUTH_REQ) {
        // The challenge's own body is thrown away; what follows finds nothing more to read.
        ReadPieces(request, 50, false, maxBytes);
    } else if (exchange.status != HTTP_STATUS_OK) {
        return kHttpFailure;
    }
    if (wholeBody) {
        long long ignored = 0;
        QueryContentLength(request, ignored);
        BodyRead body = ReadPieces(request, 1024, true, maxBytes);
        if (body.tooLong) return kHttpFailure;
        text = std::move(body.bytes);
        return kHttpSuccess;
    }
    long long length = 0;
    if (!QueryContentLength(request, length)) return kHttpSuccess;
    // A reply that announces more than may be held is refused before any of it is read.
    if (static_cast<unsigned long long>(length) > maxBytes) return kHttpFailure;
    if (length > 0) text = CutAtZero(ReadUpTo(request, static_cast<unsigned long long>(length)).bytes);
    return kHttpSuccess;
}

std::wstring ApplicationName() {
    const std::string& name = GetAppInfo().displayName;
    return Utf8ToWide(name.empty() ? kBuiltInDisplayName : name);
}

}  // namespace

long HttpGetRaw(std::string& text, const std::string& url, size_t maxBytes) {
    return RawGet(text, url, nullptr, nullptr, false, maxBytes);
}

long HttpGetRawEx(std::string& text, const std::string& url, const char* referer) {
    return RawGet(text, url, RandomAgentText().c_str(), referer, true, kScriptReplyLimit);
}

bool SaysUtf8(const std::string& contentType) { return contentType.find("utf-8") != std::string::npos; }

std::string ReplyText(const ReplyBody& reply) { return reply.saysUtf8 ? reply.bytes : CodePageToUtf8(reply.bytes); }

long HttpGetReply(const std::string& url, ReplyBody& reply, size_t maxBytes) {
    reply = ReplyBody();
    std::string& text = reply.bytes;
    UniqueInternetHandle session = OpenTimedSession(ApplicationName());
    if (!session) return kHttpFailure;

    int status = -1;
    UniqueInternetHandle file =
        OpenUrlCheckingRedirects(session.Get(), url, INTERNET_FLAG_TRANSFER_ASCII, std::wstring(), status);
    if (!file) return kHttpFailure;
    if (status < 200 || status > 299) return kHttpFailure;

    std::string contentType;
    QueryHeader(file.Get(), HTTP_QUERY_CONTENT_TYPE, contentType);
    long long length = 0;
    if (!QueryContentLength(file.Get(), length)) length = 0;
    if (static_cast<unsigned long long>(length) > maxBytes) return kHttpFailure;
    BodyRead body = length < 1 ? ReadPieces(file.Get(), 1048576, true, maxBytes)
                               : ReadUpTo(file.Get(), static_cast<unsigned long long>(length));
    if (body.tooLong) return kHttpFailure;
    text = CutAtZero(body.bytes);
    file.Reset();
    reply.saysUtf8 = SaysUtf8(contentType);
    return body.failed ? kHttpFailure : kHttpSuccess;
}

long HttpGetText(const std::string& url, std::string& text, size_t maxBytes) {
    ReplyBody reply;
    long code = HttpGetReply(url, reply, maxBytes);
    // A failed read keeps the bytes as they came.
    text = code == kHttpSuccess ? ReplyText(reply) : reply.bytes;
    return code;
}

std::string RandomAgentText() {
    std::string agent = "0.";
    for (int i = 0; i < 10; ++i) agent += static_cast<char>('0' + std::rand() % 10);
    return agent;
}
