#include "HttpReading.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

std::string CutAtZero(const std::string& bytes) { return std::string(bytes.c_str()); }

bool QueryHeader(HINTERNET request, DWORD infoLevel, std::string& value) {
    value.clear();
    std::vector<char> buffer(256);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD index = 0;
        if (HttpQueryInfoA(request, infoLevel, buffer.data(), &size, &index)) {
            value.assign(buffer.data(), std::min<size_t>(size, buffer.size()));
            value = CutAtZero(value);
            return true;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        buffer.resize(size + 1);
    }
    return false;
}

int QueryStatusCode(HINTERNET request) {
    // A status line's code fits the program's historical 32-byte buffer.
    char text[32] = {};
    DWORD size = sizeof(text);
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, text, &size, nullptr)) return -1;
    return std::atoi(text);
}

bool QueryContentLength(HINTERNET request, long long& length) {
    char text[32] = {};
    DWORD size = sizeof(text);
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return false;
    length = std::atoll(text);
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
