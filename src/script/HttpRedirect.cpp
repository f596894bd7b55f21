#include "HttpRedirect.h"

#include <windows.h>
#include <wininet.h>

#include <cctype>

#include "HttpReading.h"
#include "Log.h"
#include "TextHelpers.h"
#include "Utf8.h"

namespace {

// Far above what a real server sends and well below the lengths at which the internet
// library's own handling of addresses has been seen to fail.
constexpr size_t kMaxAddressLength = 2048;

// A backslash turns an address into a share path for the system's path functions; spaces,
// quotes and control characters never belong in one.
bool HasUnsafeCharacter(const std::string& text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\') return true;
    }
    return false;
}

// The scheme in front of the first ":" when the text starts with one ("http", "file"), in
// lower case; empty for a relative reference.
std::string SchemeOf(const std::string& reference) {
    size_t colon = reference.find(':');
    if (colon == std::string::npos || colon == 0 || reference.find_first_of("/?#") < colon) return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(reference[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string();
        scheme += static_cast<char>(std::tolower(c));
    }
    return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

bool Combine(const std::string& base, const std::string& relative, std::string& combined) {
    std::wstring wideBase = Utf8ToWide(base);
    std::wstring wideRelative = Utf8ToWide(relative);
    DWORD size = static_cast<DWORD>(wideBase.size() + wideRelative.size() * 3 + 64);
    std::wstring buffer(size, L'\0');
    if (!InternetCombineUrlW(wideBase.c_str(), wideRelative.c_str(), buffer.data(), &size, 0)) return false;
    buffer.resize(size);
    combined = WideToUtf8(buffer);
    return true;
}

bool IsWebAddressWithHost(const std::string& address) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = 1;
    if (!InternetCrackUrlW(Utf8ToWide(address).c_str(), 0, 0, &parts)) return false;
    return (parts.nScheme == INTERNET_SCHEME_HTTP || parts.nScheme == INTERNET_SCHEME_HTTPS) &&
           parts.dwHostNameLength > 0;
}

bool Target(const std::string& from, const std::string& location, std::string& target) {
    if (location.empty() || location.size() > kMaxAddressLength || HasUnsafeCharacter(location)) return false;
    std::string scheme = SchemeOf(location);
    if (scheme.empty()) {
        if (!Combine(from, location, target)) return false;
    } else if (scheme == "http" || scheme == "https") {
        target = location;
    } else {
        return false;
    }
    return target.size() <= kMaxAddressLength && !HasUnsafeCharacter(target) && IsWebAddressWithHost(target);
}

}  // namespace

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool RedirectChain::Follow(const std::string& location) {
    if (hops_ >= kMaxRedirects) {
        WriteLog(OneLineText("gave up after " + std::to_string(kMaxRedirects) + " redirects: " + current_));
        return false;
    }
    std::string target;
    if (!Target(current_, location, target)) {
        // A Location of any length may arrive; the log needs only its start.
        std::string shown = location.size() > 256 ? location.substr(0, 256) + "..." : location;
        WriteLog(OneLineText("refused the redirect from " + current_ + " to " + shown));
        return false;
    }
    ++hops_;
    current_ = target;
    return true;
}

UniqueInternetHandle OpenUrlCheckingRedirects(HINTERNET session, const std::string& url, DWORD flags,
                                              const std::wstring& headers, int& status) {
    for (RedirectChain chain(url);;) {
        UniqueInternetHandle file(
            InternetOpenUrlW(session, Utf8ToWide(chain.Current()).c_str(), headers.empty() ? nullptr : headers.c_str(),
                             static_cast<DWORD>(headers.size()), flags | INTERNET_FLAG_NO_AUTO_REDIRECT, 1));
        if (!file) return file;
        status = QueryStatusCode(file.Get());
        if (!IsRedirectStatus(status)) return file;
        std::string location;
        QueryHeader(file.Get(), HTTP_QUERY_LOCATION, location);
        if (!chain.Follow(location)) return UniqueInternetHandle();
    }
}
