#include "TextCodec.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, const std::string& text) {
    if (text.empty()) return std::wstring();
    int units = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

std::string FromWide(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int bytes = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
    if (bytes <= 0) return std::string();
    std::string text(bytes, '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, nullptr, nullptr);
    return text;
}

// Texts end at their first zero byte, as the program's C strings always did.
std::string UpToZero(const std::string& text) { return std::string(text.c_str()); }

}  // namespace

std::wstring AnsiToWide(const std::string& text) { return ToWide(CP_THREAD_ACP, UpToZero(text)); }

std::string WideToAnsi(const std::wstring& text) { return FromWide(CP_THREAD_ACP, std::wstring(text.c_str())); }

std::string Utf8ToAnsi(const char* text) { return text ? Utf8ToAnsi(std::string(text)) : std::string(); }

std::string Utf8ToAnsi(const std::string& text) { return FromWide(CP_THREAD_ACP, ToWide(CP_UTF8, UpToZero(text))); }

std::string AnsiToUtf8(const std::string& text) { return FromWide(CP_UTF8, ToWide(CP_THREAD_ACP, UpToZero(text))); }
