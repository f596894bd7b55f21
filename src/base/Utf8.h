// The program's texts are UTF-8 from where they enter to where they leave; every Windows call
// gets UTF-16 through these conversions, so that a file name with any character the file
// system holds survives the whole way. A code page is used only where an outsider fixes the
// bytes (scripts, the legacy ini, the GBK escapes of URLs), through the code-page pair below.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace text_detail {

inline std::wstring ToWide(UINT codePage, std::string_view text) {
    if (text.empty()) return std::wstring();
    int units = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

inline std::string FromWide(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) return std::string();
    int bytes =
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, nullptr,
                        nullptr);
    return text;
}

// Texts end at their first zero, as the program's C strings always did.
inline std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }
inline std::wstring_view UpToZero(std::wstring_view text) { return text.substr(0, text.find(L'\0')); }

}  // namespace text_detail

// The program's UTF-8 text as UTF-16 for a Windows call, and back. Invalid UTF-8 comes out as
// U+FFFD, never as a question mark that could name another file.
inline std::wstring Utf8ToWide(std::string_view text) {
    return text_detail::ToWide(CP_UTF8, text_detail::UpToZero(text));
}
inline std::string WideToUtf8(std::wstring_view text) {
    return text_detail::FromWide(CP_UTF8, text_detail::UpToZero(text));
}

// The thread's code page (GBK on the systems the program is made for) where an outside
// contract fixes the bytes. Characters the code page lacks become the system's default
// character: never use this for a path.
inline std::string CodePageToUtf8(std::string_view bytes, UINT codePage = CP_THREAD_ACP) {
    return WideToUtf8(text_detail::ToWide(codePage, text_detail::UpToZero(bytes)));
}
inline std::string Utf8ToCodePage(std::string_view text, UINT codePage = CP_THREAD_ACP) {
    return text_detail::FromWide(codePage, Utf8ToWide(text));
}
