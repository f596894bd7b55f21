// The five ways the program fetches web content, each opening and closing its own WinInet
// session: two plain GETs over a direct connection, a GET of the whole URL, a download in the
// manner of the system's download service and a general request. None shows anything to the
// user.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The most a reply may hold (inflated, where it comes compressed) before an operation gives
// up on it as it gives up on a broken connection: scripts choose their servers, and no server
// may exhaust a 32-bit program's address space. Callers that expect small documents ask for less.
constexpr size_t kScriptReplyLimit = 64u << 20;

// Result codes of the three GETs; callers count 0 or greater as success.
constexpr long kHttpSuccess = 0;
constexpr long kHttpFailure = static_cast<long>(0x80000000UL);
constexpr long kHttpRefused = static_cast<long>(0x80070057UL);  // port 443: no encrypted connections here

// Redirects are followed by the program's own rule (HttpRedirect.h), never by the library:
// every operation sees and checks each hop before it sends the next request. A refused
// redirect fails the operation as a broken connection does, with the reason in the log.

// A reply's body as it came, and whether its Content-Type says "utf-8" (exactly so, in lower
// case, as the servers the program talks to write it).
struct ReplyBody {
    std::string bytes;
    bool saysUtf8 = false;
};
bool SaysUtf8(const std::string& contentType);
// The body as the program's text: a reply that says utf-8 stays as it is; any other is taken
// as the code page's text, as such replies always were.
std::string ReplyText(const ReplyBody& reply);

// GET with no user agent; the body is read only when the reply has a Content-Length. The
// texts of these two GETs are the body's bytes as they came.
long HttpGetRaw(std::string& text, const std::string& url, size_t maxBytes = kScriptReplyLimit);
// GET with a random user agent and an optional referer (null for none); reads the whole body.
long HttpGetRawEx(std::string& text, const std::string& url, const char* referer);
// GET of the whole URL through the internet library (http and https); a 2xx status is
// success. HttpGetText gives the body as ReplyText does.
long HttpGetReply(const std::string& url, ReplyBody& reply, size_t maxBytes = kScriptReplyLimit);
long HttpGetText(const std::string& url, std::string& text, size_t maxBytes = kScriptReplyLimit);
// GET of the whole address with the system download service's agent, compressed replies
// inflated, the content cut at its first zero byte: 1 for a 2xx reply, 0 for anything else.
// DownloadToText gives the content as ReplyText does.
int DownloadReply(ReplyBody& reply, const std::string& url, size_t maxBytes = kScriptReplyLimit);
int DownloadToText(std::string& text, const std::string& url, size_t maxBytes = kScriptReplyLimit);

// A request to server (a host name, port 80) with the method that verb selects (0 POST, 1 GET,
// 2 HEAD, 3 PUT, 4 LINK, 5 DELETE, 6 UNLINK), header lines and a body (bytes, sent as they
// are). The body of a 200 reply, inflated when inflate is set, goes to replyText as the bytes
// came; secondText receives the first Set-Cookie value, or the report of an error of the
// internet library.
void HttpSendData(const std::string& server, const std::string& object, const std::vector<std::string>& headerLines,
                  const std::string& body, int verb, bool inflate, std::string& replyText, std::string& secondText);

struct Inflated {
    std::string bytes;
    bool tooLong = false;  // the stream holds more than the limit; bytes is empty
};
// A zlib or gzip stream (the header is recognised on its own) to its bytes; a damaged or
// truncated stream keeps what was inflated before the damage. Inflating stops as soon as the
// output would pass maxBytes, so a small stream of a huge text costs no more than the limit.
Inflated InflateWithin(const std::string& data, size_t maxBytes);
// InflateWithin at the script limit; a stream beyond it gives an empty text.
std::string InflateText(const std::string& data);
// "0." followed by ten pseudo-random decimal digits.
std::string RandomAgentText();
