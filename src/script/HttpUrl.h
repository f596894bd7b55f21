// An address split the way the internet library connects to it.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <string>

struct ParsedUrl {
    DWORD service = INTERNET_SERVICE_HTTP;
    bool secure = false;
    std::string server;
    INTERNET_PORT port = 0;
    std::string object;  // the path with its query, "/" at least
};

// The system's parser in browser mode: the URL is canonicalised (unsafe characters escaped,
// nothing after ? or # touched) and split. Schemes other than http, https and ftp fail.
bool ParseUrl(const std::string& url, ParsedUrl& parsed);
