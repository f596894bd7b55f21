#include "HttpUrl.h"

#include "Utf8.h"

bool ParseUrl(const std::string& url, ParsedUrl& parsed) {
    std::wstring wide = Utf8ToWide(url);
    DWORD size = static_cast<DWORD>(wide.size() * 3 + 64);
    std::wstring canonical(size, L'\0');
    if (!InternetCanonicalizeUrlW(wide.c_str(), canonical.data(), &size, ICU_BROWSER_MODE)) return false;
    canonical.resize(size);

    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = 1;  // non-zero lengths with null pointers: point into the text
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlW(canonical.c_str(), 0, 0, &parts)) return false;
    switch (parts.nScheme) {
        case INTERNET_SCHEME_HTTP:
        case INTERNET_SCHEME_HTTPS:
            parsed.service = INTERNET_SERVICE_HTTP;
            parsed.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
            break;
        case INTERNET_SCHEME_FTP:
            parsed.service = INTERNET_SERVICE_FTP;
            break;
        default:
            return false;
    }
    if (parts.lpszHostName == nullptr || parts.dwHostNameLength == 0) return false;
    parsed.server = WideToUtf8(std::wstring_view(parts.lpszHostName, parts.dwHostNameLength));
    parsed.port = parts.nPort;
    parsed.object.clear();
    if (parts.lpszUrlPath) parsed.object = WideToUtf8(std::wstring_view(parts.lpszUrlPath, parts.dwUrlPathLength));
    if (parts.lpszExtraInfo) {
        parsed.object += WideToUtf8(std::wstring_view(parts.lpszExtraInfo, parts.dwExtraInfoLength));
    }
    if (parsed.object.empty()) parsed.object = "/";
    return true;
}
