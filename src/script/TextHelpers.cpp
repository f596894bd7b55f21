#include "TextHelpers.h"

#include <windows.h>

#include <cwctype>

namespace {

std::string PercentEscapeHighBytes(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            escaped += static_cast<char>(byte);
        } else {
            escaped += '%';
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 0xF];
        }
    }
    return escaped;
}

// Replaces every occurrence left to right; what was inserted is not searched again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// The UTF-16 unit of the four hex digits at digits, or -1 (the terminating zero is no digit,
// so this never reads past the text).
int HexUnit(const char* digits) {
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = HexValue(digits[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

std::string EncodeUrlUtf8(const std::string& text) { return PercentEscapeHighBytes(std::string(text.c_str())); }

std::string EncodeUrlGbk(const std::string& text) { return PercentEscapeHighBytes(Utf8ToCodePage(text)); }

std::string UnescapeXml(const std::string& text) {
    // The entities are ASCII, which never occurs inside a UTF-8 character, so a byte search is exact.
    static const char* const kPasses[][2] = {
        {"&amp;", "&"},  {"&lt;", "<"},   {"&gt;", ">"},   {"&quot;", "\""}, {"&apos;", "'"},
        {"&nbsp;", " "}, {"&copy;", " "}, {"&reg;", " "},  {"&#47;", "/"},   {"&#60;", "<"},
        {"&#62;", ">"},  {"&#38;", "&"},  {"&#039;", "'"},
    };
    std::string result(text.c_str());
    for (const auto& pass : kPasses) ReplaceAll(result, pass[0], pass[1]);
    return result;
}

std::string UnescapeUnicode(const char* text) {
    std::string output;
    if (text == nullptr) return output;
    for (const char* at = text; *at;) {
        if (*at != '\\') {
            output += *at++;
            continue;
        }
        char next = at[1];
        if (next == '"' || next == '/' || next == '\\' || next == 'b' || next == 'f' || next == 'n' || next == 'r' ||
            next == 't') {
            output += next;
            at += 2;
        } else if (next == 'u') {
            int unit = HexUnit(at + 2);
            if (unit < 0) return output;
            at += 6;
            // A character beyond the first plane is written as its two halves, each escaped.
            int low = IsHighSurrogate(unit) && at[0] == '\\' && at[1] == 'u' ? HexUnit(at + 2) : -1;
            if (IsLowSurrogate(low)) {
                output += WideToUtf8(std::wstring{static_cast<wchar_t>(unit), static_cast<wchar_t>(low)});
                at += 6;
            } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
                output += kReplacementCharacter;
            } else if (unit != 0) {
                output += WideToUtf8(std::wstring(1, static_cast<wchar_t>(unit)));
            }
        } else {
            output += '\\';
            ++at;
        }
    }
    return output;
}

std::string FilterInvalidFileName(const std::string& text) {
    if (text.empty()) return text;
    static const std::wstring kInvalid = L"\r\n\t\\/:*?\"<>|";
    std::wstring wide;
    for (wchar_t unit : Utf8ToWide(text)) {
        if (kInvalid.find(unit) == std::wstring::npos) wide += unit;
    }
    while (!wide.empty() && wide.back() == L'.') wide.pop_back();
    while (!wide.empty() && std::iswspace(wide.back())) wide.pop_back();
    size_t first = 0;
    while (first < wide.size() && std::iswspace(wide[first])) ++first;
    return WideToUtf8(wide.substr(first));
}

std::string TrimText(const std::string& text) {
    static const char kWhitespace[] = " \t\n\v\f\r";
    std::string trimmed(text.c_str());
    size_t last = trimmed.find_last_not_of(kWhitespace);
    if (last == std::string::npos) return std::string();
    trimmed.erase(last + 1);
    return trimmed.substr(trimmed.find_first_not_of(kWhitespace));
}
