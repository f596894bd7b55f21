#include "HttpReading.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Utf8.h"

std::string CutAtZero(const std::string& bytes) { return std::string(bytes.c_str()); }

bool QueryHeader(HINTERNET request, DWORD infoLevel, std::string& value) {
    value.clear();
    std::vector<wchar_t> buffer(256);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Sizes are in bytes, both ways.
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        DWORD index = 0;
        if (HttpQueryInfoW(request, infoLevel, buffer.data(), &size, &index)) {
            value =
                WideToUtf8(std::wstring_view(buffer.data(), std::min<size_t>(size / sizeof(wchar_t), buffer.size())));
            return true;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        buffer.resize(size / sizeof(wchar_t) + 1);
    }
    return false;
}

int QueryStatusCode(HINTERNET request) {
    // A status line's code fits the program's historical 32-byte buffer.
    wchar_t text[32] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, text, &size, nullptr)) return -1;
    return _wtoi(text);
}

bool QueryContentLength(HINTERNET request, long long& length) {
    wchar_t text[32] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return false;
    length = _wtoi64(text);
    return true;
}

BodyRead ReadUpTo(HINTERNET request, unsigned long long limit) {
    constexpr DWORD kStep = 65536;
    BodyRead result;
    std::vector<char> piece(kStep);
    while (result.bytes.size() < limit) {
        DWORD wanted = static_cast<DWORD>(std::min<unsigned long long>(kStep, limit - result.bytes.size()));
        DWORD got = 0;
        if (!InternetReadFile(request, piece.data(), wanted, &got)) {
            result.failed = true;
            break;
        }
        if (got == 0) break;
        result.bytes.append(piece.data(), got);
    }
    return result;
}

BodyRead ReadPieces(HINTERNET request, DWORD pieceSize, bool cutPieces, size_t maxBytes) {
    BodyRead result;
    std::vector<char> piece(pieceSize + 1);
    for (size_t received = 0;;) {
        DWORD got = 0;
        if (!InternetReadFile(request, piece.data(), pieceSize, &got)) {
            result.failed = true;
            break;
        }
        if (got == 0) break;
        received += got;
        if (received > maxBytes) {
            result.tooLong = true;
            result.bytes = std::string();
            break;
        }
        piece[got] = '\0';
        if (cutPieces) {
            result.bytes += piece.data();
        } else {
            result.bytes.append(piece.data(), got);
        }
    }
    return result;
}

UniqueInternetHandle OpenTimedSession(const std::wstring& agent) {
    UniqueInternetHandle session(InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return session;
    DWORD timeout = 10 * 1000;
    InternetSetOptionW(session.Get(), INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionW(session.Get(), INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    return session;
}
