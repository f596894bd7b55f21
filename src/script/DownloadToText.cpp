// The download of a whole address into a text, as the system's URL download service used to
// give it, but over the program's own client: the service follows redirects by itself, and
// Wine's does so without naming where to, so it could be led to a share or a local file past
// any check. Here every hop is seen and checked (HttpRedirect.h), the service's agent is
// still the one announced, and its inflating of compressed replies is done by the program.
#include <urlmon.h>
#include <windows.h>

#include "HttpClient.h"
#include "HttpReading.h"
#include "HttpRedirect.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

// Always fresh, as a download into the cache was: nothing is kept for a later call.
constexpr DWORD kDownloadFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// The user agent of the system's URL download service.
std::wstring SystemAgent() {
    char agent[512] = {};
    DWORD size = sizeof(agent);
    if (FAILED(ObtainUserAgentString(0, agent, &size))) return L"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1)";
    return Utf8ToWide(agent);
}

bool IsCompressed(const std::string& encoding) {
    return encoding.find("gzip") != std::string::npos || encoding.find("deflate") != std::string::npos;
}

}  // namespace

int DownloadReply(ReplyBody& reply, const std::string& url, size_t maxBytes) {
    reply = ReplyBody();
    UniqueInternetHandle session = OpenTimedSession(SystemAgent());
    if (!session) return 0;

    int status = -1;
    UniqueInternetHandle file =
        OpenUrlCheckingRedirects(session.Get(), url, kDownloadFlags, L"Accept-Encoding: gzip, deflate\r\n", status);
    if (!file || status < 200 || status > 299) return 0;
    std::string contentType;
    std::string encoding;
    QueryHeader(file.Get(), HTTP_QUERY_CONTENT_TYPE, contentType);
    QueryHeader(file.Get(), HTTP_QUERY_CONTENT_ENCODING, encoding);
    BodyRead body = ReadPieces(file.Get(), 65536, false, maxBytes);
    if (body.failed || body.tooLong) return 0;
    if (IsCompressed(encoding)) {
        Inflated inflated = InflateWithin(body.bytes, maxBytes);
        if (inflated.tooLong) return 0;
        body.bytes = std::move(inflated.bytes);
    }
    reply.bytes = CutAtZero(body.bytes);
    reply.saysUtf8 = SaysUtf8(contentType);
    return 1;
}

int DownloadToText(std::string& text, const std::string& url, size_t maxBytes) {
    ReplyBody reply;
    int ok = DownloadReply(reply, url, maxBytes);
    text = ReplyText(reply);
    return ok;
}
