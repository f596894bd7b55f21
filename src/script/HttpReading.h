// Pieces shared by the HTTP operations: reply headers and status, and reading a reply body
// in the ways the operations need. Bodies are read into buffers that grow with what arrives,
// so neither a long reply nor a Content-Length that lies can overrun one.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <string>

#include "UniqueHandle.h"

// A WinInet session under the agent, whose replies may keep the reader waiting at most 10 s
// at a time; empty when the system gives none.
UniqueInternetHandle OpenTimedSession(const std::wstring& agent);

// The text up to its first zero byte.
std::string CutAtZero(const std::string& bytes);

// The value of a reply header (HTTP_QUERY_...); false when the reply has none.
bool QueryHeader(HINTERNET request, DWORD infoLevel, std::string& value);
// The status code, or -1 when it cannot be read.
int QueryStatusCode(HINTERNET request);
// The Content-Length header as a number; false when there is none.
bool QueryContentLength(HINTERNET request, long long& length);

struct BodyRead {
    std::string bytes;
    bool failed = false;   // a read call failed; bytes keeps what came before
    bool tooLong = false;  // more than the limit arrived; bytes is empty
};
// Reads until `limit` bytes have come or a read delivers nothing: what one synchronous read
// call of `limit` bytes delivers, without a buffer of that size up front.
BodyRead ReadUpTo(HINTERNET request, unsigned long long limit);
// Reads pieces of at most pieceSize bytes until a read delivers nothing or fails. With
// cutPieces, each piece is appended only up to its first zero byte. A reply that delivers
// more than maxBytes (counted as they arrive, zero bytes included, so that an endless stream
// of them ends too) is given up at once.
BodyRead ReadPieces(HINTERNET request, DWORD pieceSize, bool cutPieces, size_t maxBytes);
