// The general request of the script library: any method, header lines and a body, sent to a
// host on the HTTP port, with the reply optionally inflated.
#include <cstdio>

#include "HttpClient.h"
#include "HttpReading.h"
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

SendResult Send(const std::string& server, const std::string& object, const std::vector<std::string>& headerLines,
                const std::string& body, int verb) {
    UniqueInternetHandle session(InternetOpenW(L"session", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return Fail();
    UniqueInternetHandle connection(InternetConnectW(session.Get(), Utf8ToWide(server).c_str(),
                                                     INTERNET_INVALID_PORT_NUMBER, nullptr, nullptr,
                                                     INTERNET_SERVICE_HTTP, 0, kContext));
    if (!connection) return Fail();
    // A verb number outside the table gives no method text, which the library sends as GET.
    const wchar_t* method = verb >= 0 && verb < 7 ? kVerbs[verb] : nullptr;
    UniqueInternetHandle request(HttpOpenRequestW(connection.Get(), method, Utf8ToWide(object).c_str(), nullptr,
                                                  nullptr, nullptr, INTERNET_FLAG_NO_COOKIES, kContext));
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
    if (result.status != HTTP_STATUS_OK) return result;
    BodyRead reply = ReadPieces(request.Get(), 1024, false, kScriptReplyLimit);
    if (reply.failed) return Fail();
    if (reply.tooLong) return TooLong();
    result.reply = std::move(reply.bytes);
    QueryHeader(request.Get(), HTTP_QUERY_SET_COOKIE, result.cookie);
    return result;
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
