// Redirects are followed by the HTTP operations themselves, never by the internet library: a
// server, or anyone on the path of a plain HTTP request, could otherwise send a request to a
// share or a local file, or round in circles for ever.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <string>

#include "UniqueHandle.h"

inline constexpr int kMaxRedirects = 5;

// 301, 302, 303, 307 and 308: the replies whose Location names where to ask instead.
bool IsRedirectStatus(int status);

// The addresses one fetch has been sent to, starting with the one it was asked for.
class RedirectChain {
public:
    explicit RedirectChain(std::string url) : current_(std::move(url)) {}

    const std::string& Current() const { return current_; }
    // Moves on to what a redirect reply's Location names (relative to the current address or
    // absolute). False, with the reason in the log, when that is no http or https address (a
    // share, a file, another scheme, an address with spaces or control characters, one
    // longer than any server needs) or when the fetch was redirected kMaxRedirects times.
    bool Follow(const std::string& location);

private:
    std::string current_;
    int hops_ = 0;
};

// Opens url through the session with InternetOpenUrl (flags and extra headers as given; the
// library's own following of redirects is always off), following redirects by the rule above.
// status receives the final reply's status; a refused redirect gives no handle.
UniqueInternetHandle OpenUrlCheckingRedirects(HINTERNET session, const std::string& url, DWORD flags,
                                              const std::wstring& headers, int& status);
