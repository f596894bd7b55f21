// The general request of the script library: any method, header lines and a body, sent to a
// host on the HTTP port, with the reply optionally inflated. Redirects are followed here, hop
// by hop, never by the library.
#include <cstdio>
#include <cwchar>

#include "HttpClient.h"
#include "HttpReading.h"
#include "HttpRedirect.h"
#include "HttpUrl.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr DWORD_PTR kContext = 1;
const wchar_t* const kVerbs[] = {L"POST", L"GET", L"HEAD", L"PUT", L"LINK", L"DELETE", L"UNLINK"};

// What the internet library reports on failure: its message text for the error (up to 260
// characters), the error number and the context.
std::string InternetErrorReport(DWORD error) {
    wchar_t message[261] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, GetModuleHandleW(L"wininet.dll"), error,
                   0, message, 260, nullptr);
    char numbers[64];
    std::snprintf(numbers, sizeof(numbers), "\n m_dwError%u,m_dwContextError%u", static_cast<unsigned>(error),
                  static_cast<unsigned>(kContext));
    return "InternetException：\n" + WideToUtf8(message) + numbers;
}

struct SendResult {
    bool libraryFailed = false;
    DWORD error = 0;
    int status = -1;
    std::string reply;
    std::string cookie;
};

SendResult Fail() {
    SendResult result;
    result.libraryFailed = true;
    result.error = GetLastError();
    return result;
}

// A reply beyond the limit ends as a connection the program broke off.
SendResult TooLong() {
    SendResult result;
    result.libraryFailed = true;
    result.error = ERROR_INTERNET_CONNECTION_ABORTED;
    return result;
}

// A redirect the program will not follow ends the request as a failed redirect of the
// library would.
SendResult RedirectRefused() {
    SendResult result;
    result.libraryFailed = true;
    result.error = ERROR_HTTP_REDIRECT_FAILED;
    return result;
}

// One request and its reply, on a connection of its own. location receives a redirect's target.
SendResult SendOnce(HINTERNET session, const ParsedUrl& target, const wchar_t* method,
                    const std::vector<std::string>& headerLines, const std::string& body, std::string& location) {
    UniqueInternetHandle connection(InternetConnectW(session, Utf8ToWide(target.server).c_str(), target.port, nullptr,
                                                     nullptr, INTERNET_SERVICE_HTTP, 0, kContext));
    if (!connection) return Fail();
    DWORD flags =
        INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTO_REDIRECT | (target.secure ? INTERNET_FLAG_SECURE : 0);
    UniqueInternetHandle request(HttpOpenRequestW(connection.Get(), method, Utf8ToWide(target.object).c_str(), nullptr,
                                                  nullptr, nullptr, flags, kContext));
    if (!request) return Fail();
    for (const std::string& line : headerLines) {
        HttpAddRequestHeadersW(request.Get(), Utf8ToWide(line).c_str(), static_cast<DWORD>(-1),
                               HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    }

    INTERNET_BUFFERSW buffers{};
    buffers.dwStructSize = sizeof(buffers);
    buffers.dwBufferTotal = static_cast<DWORD>(body.size());
    if (!HttpSendRequestExW(request.Get(), &buffers, nullptr, HSR_INITIATE, kContext)) return Fail();
    for (size_t sent = 0; sent < body.size();) {
        DWORD written = 0;
        if (!InternetWriteFile(request.Get(), body.data() + sent, static_cast<DWORD>(body.size() - sent), &written) ||
            written == 0) {
            return Fail();
        }
        sent += written;
    }
    if (!HttpEndRequestW(request.Get(), nullptr, 0, kContext)) return Fail();

    SendResult result;
    result.status = QueryStatusCode(request.Get());
    if (IsRedirectStatus(result.status)) QueryHeader(request.Get(), HTTP_QUERY_LOCATION, location);
    if (result.status != HTTP_STATUS_OK) return result;
    BodyRead reply = ReadPieces(request.Get(), 1024, false, kScriptReplyLimit);
    if (reply.failed) return Fail();
    if (reply.tooLong) return TooLong();
    result.reply = std::move(reply.bytes);
    QueryHeader(request.Get(), HTTP_QUERY_SET_COOKIE, result.cookie);
    return result;
}

// Sends to the server's HTTP port and follows redirects by the program's rule. As browsers
// do, a 303, and a 301 or 302 of a POST, asks the new address with GET and no body; the other
// redirects repeat the request as it was.
SendResult Send(const std::string& server, const std::string& object, const std::vector<std::string>& headerLines,
                const std::string& body, int verb) {
    UniqueInternetHandle session(InternetOpenW(L"session", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return Fail();
    ParsedUrl target;
    target.server = server;
    target.port = INTERNET_INVALID_PORT_NUMBER;
    target.object = object;
    // A verb number outside the table gives no method text, which the library sends as GET.
    const wchar_t* method = verb >= 0 && verb < 7 ? kVerbs[verb] : nullptr;
    std::string sentBody = body;
    RedirectChain chain("http://" + server + (object.empty() || object[0] != '/' ? "/" : "") + object);
    for (;;) {
        std::string location;
        SendResult result = SendOnce(session.Get(), target, method, headerLines, sentBody, location);
        if (result.libraryFailed || !IsRedirectStatus(result.status)) return result;
        if (!chain.Follow(location) || !ParseUrl(chain.Current(), target) || target.service != INTERNET_SERVICE_HTTP) {
            return RedirectRefused();
        }
        bool post = method != nullptr && std::wcscmp(method, L"POST") == 0;
        if (result.status == 303 || (post && (result.status == 301 || result.status == 302))) {
            method = L"GET";
            sentBody.clear();
        }
    }
}

}  // namespace

void HttpSendData(const std::string& server, const std::string& object, const std::vector<std::string>& headerLines,
                  const std::string& body, int verb, bool inflate, std::string& replyText, std::string& secondText) {
    replyText.clear();
    secondText.clear();
    SendResult result = Send(server, object, headerLines, body, verb);
    if (result.libraryFailed) {
        secondText = InternetErrorReport(result.error);
        return;
    }
    if (result.status != HTTP_STATUS_OK) return;
    if (!inflate) {
        replyText = CutAtZero(result.reply);
    } else {
        Inflated inflated = InflateWithin(result.reply, kScriptReplyLimit);
        if (inflated.tooLong) {
            secondText = InternetErrorReport(ERROR_INTERNET_CONNECTION_ABORTED);
            return;
        }
        replyText = CutAtZero(inflated.bytes);
    }
    secondText = result.cookie;
}
