// The three GETs and the download through the internet cache.
#include "HttpClient.h"

#include <urlmon.h>

#include <cstdlib>

#include "AppInfo.h"
#include "HttpReading.h"
#include "InternetHandle.h"
#include "TextHelpers.h"
#include "UniqueHandle.h"

namespace {

constexpr DWORD kTimeoutMs = 10 * 1000;
constexpr DWORD kRawGetFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;

struct ParsedUrl {
    DWORD service = INTERNET_SERVICE_HTTP;
    std::string server;
    INTERNET_PORT port = 0;
    std::string object;
};

// The system's parser in browser mode: the URL is canonicalised (unsafe characters escaped,
// nothing after ? or # touched) and split. Schemes other than http, https and ftp fail.
bool ParseUrl(const std::string& url, ParsedUrl& parsed) {
    DWORD size = static_cast<DWORD>(url.size() * 3 + 64);
    std::string canonical(size, '\0');
    if (!InternetCanonicalizeUrlA(url.c_str(), canonical.data(), &size, ICU_BROWSER_MODE)) return false;
    canonical.resize(size);

    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = 1;  // non-zero lengths with null pointers: point into the text
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlA(canonical.c_str(), 0, 0, &parts)) return false;
    switch (parts.nScheme) {
        case INTERNET_SCHEME_HTTP:
        case INTERNET_SCHEME_HTTPS:
            parsed.service = INTERNET_SERVICE_HTTP;
            break;
        case INTERNET_SCHEME_FTP:
            parsed.service = INTERNET_SERVICE_FTP;
            break;
        default:
            return false;
    }
    if (parts.lpszHostName == nullptr || parts.dwHostNameLength == 0) return false;
    parsed.server.assign(parts.lpszHostName, parts.dwHostNameLength);
    parsed.port = parts.nPort;
    parsed.object.clear();
    if (parts.lpszUrlPath) parsed.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) parsed.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (parsed.object.empty()) parsed.object = "/";
    return true;
}

// The shared steps of HttpGetRaw (no agent, Content-Length read) and HttpGetRawEx (agent,
// whole body in 1024-byte pieces).
long RawGet(std::string& text, const std::string& url, const char* agent, const char* referer, bool wholeBody) {
    text.clear();
    ParsedUrl parsed;
    if (!ParseUrl(url, parsed) && !ParseUrl("http://" + url, parsed)) return kHttpFailure;
    if (parsed.port == INTERNET_DEFAULT_HTTPS_PORT) return kHttpRefused;

    InternetHandle session(InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return kHttpFailure;
    InternetHandle connection(
        InternetConnectA(session.Get(), parsed.server.c_str(), parsed.port, nullptr, nullptr, parsed.service, 0, 0));
    if (!connection) return kHttpFailure;
    DWORD timeout = kTimeoutMs;
    InternetSetOptionA(connection.Get(), INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));

    const char* acceptTypes[] = {"*/*", nullptr};
    InternetHandle request(HttpOpenRequestA(connection.Get(), nullptr, parsed.object.c_str(), nullptr, referer,
                                            acceptTypes, kRawGetFlags, 0));
    if (!request || !HttpSendRequestExA(request.Get(), nullptr, nullptr, 0, 0) ||
        !HttpEndRequestA(request.Get(), nullptr, 0, 0)) {
        return kHttpFailure;
    }
    int status = QueryStatusCode(request.Get());
    if (status == HTTP_STATUS_DENIED || status == HTTP_STATUS_PROXY_AUTH_REQ) {
        // The challenge's own body is thrown away; what follows finds nothing more to read.
        ReadPieces(request.Get(), 50, false);
    } else if (status != HTTP_STATUS_OK) {
        return kHttpFailure;
    }
    if (wholeBody) {
        long long ignored = 0;
        QueryContentLength(request.Get(), ignored);
        text = ReadPieces(request.Get(), 1024, true).bytes;
        return kHttpSuccess;
    }
    long long length = 0;
    if (!QueryContentLength(request.Get(), length)) return kHttpSuccess;
    if (length > 0) text = CutAtZero(ReadUpTo(request.Get(), static_cast<unsigned long long>(length)).bytes);
    return kHttpSuccess;
}

std::string ApplicationName() {
    const std::string& name = GetAppInfo().displayName;
    return name.empty() ? kBuiltInDisplayName : name;
}

}  // namespace

long HttpGetRaw(std::string& text, const std::string& url) { return RawGet(text, url, nullptr, nullptr, false); }

long HttpGetRawEx(std::string& text, const std::string& url, const char* referer) {
    return RawGet(text, url, RandomAgentText().c_str(), referer, true);
}

long HttpGetText(const std::string& url, std::string& text) {
    text.clear();
    InternetHandle session(InternetOpenA(ApplicationName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return kHttpFailure;
    DWORD timeout = kTimeoutMs;
    InternetSetOptionA(session.Get(), INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionA(session.Get(), INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));

    InternetHandle file(InternetOpenUrlA(session.Get(), url.c_str(), nullptr, 0, INTERNET_FLAG_TRANSFER_ASCII, 1));
    if (!file) return kHttpFailure;
    int status = QueryStatusCode(file.Get());
    if (status < 200 || status > 299) return kHttpFailure;

    std::string contentType;
    QueryHeader(file.Get(), HTTP_QUERY_CONTENT_TYPE, contentType);
    long long length = 0;
    if (!QueryContentLength(file.Get(), length)) length = 0;
    BodyRead body = length < 1 ? ReadPieces(file.Get(), 1048576, true)
                               : ReadUpTo(file.Get(), static_cast<unsigned long long>(length));
    text = CutAtZero(body.bytes);
    file.Reset();
    // A failed read stops here with the bytes as they came.
    if (body.failed) return kHttpFailure;
    if (contentType.find("utf-8") != std::string::npos) text = Utf8ToAnsi(text);
    return kHttpSuccess;
}

int DownloadToText(std::string& text, const std::string& url) {
    text.clear();
    char cacheFile[MAX_PATH] = {};
    if (FAILED(URLDownloadToCacheFileA(nullptr, url.c_str(), cacheFile, MAX_PATH, 0, nullptr))) return 0;
    {
        UniqueHandle file(CreateFileA(cacheFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return 0;
        char piece[65536];
        DWORD got = 0;
        std::string bytes;
        while (ReadFile(file.Get(), piece, sizeof(piece), &got, nullptr) && got > 0) bytes.append(piece, got);
        text = CutAtZero(bytes);
    }
    DeleteFileA(cacheFile);
    return 1;
}

std::string RandomAgentText() {
    std::string agent = "0.";
    for (int i = 0; i < 10; ++i) agent += static_cast<char>('0' + std::rand() % 10);
    return agent;
}
