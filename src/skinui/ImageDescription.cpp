// Parsing of image descriptions. A file name may itself hold an apostrophe (a user folder
// such as O'Neil): a quote ends a value only where the next key or the end of text follows.
#include "ImageDescription.h"

#include <cctype>
#include <cstdlib>

namespace {

bool IsKeyChar(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Whether a quote at `at` closes a value: what follows is the end of the text, or
// whitespace and then `key='`.
bool ClosesValue(std::string_view text, size_t at) {
    size_t next = at + 1;
    if (next == text.size()) return true;
    if (!std::isspace(static_cast<unsigned char>(text[next]))) return false;
    while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
    if (next == text.size()) return true;
    size_t keyEnd = next;
    while (keyEnd < text.size() && IsKeyChar(text[keyEnd])) ++keyEnd;
    return keyEnd > next && keyEnd + 1 < text.size() && text[keyEnd] == '=' && text[keyEnd + 1] == '\'';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

void Apply(ImageDescription& image, std::string_view key, std::string_view value) {
    if (key == "file" || key == "res") {
        image.file = std::string(value);
    } else if (key == "source") {
        image.source = ParseRectValue(value);
        image.hasSource = true;
    } else if (key == "dest") {
        image.dest = ParseRectValue(value);
        image.hasDest = true;
    } else if (key == "corner") {
        image.corner = ParseRectValue(value);
    } else if (key == "fade") {
        long fade = std::strtol(std::string(value).c_str(), nullptr, 10);
        image.fade = static_cast<BYTE>(fade < 0 ? 0 : (fade > 255 ? 255 : fade));
    } else if (key == "hole") {
        image.hole = value == "true";
    }
}

}  // namespace

RECT ParseRectValue(std::string_view text) {
    std::string copy(text);
    LONG values[4] = {};
    const char* at = copy.c_str();
    for (LONG& value : values) {
        char* end = nullptr;
        value = std::strtol(at, &end, 10);
        if (end == at) break;
        at = end;
        while (*at == ',' || *at == ' ') ++at;
    }
    return RECT{values[0], values[1], values[2], values[3]};
}

DWORD ParseColorValue(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.front() != '#') return 0;
    text.remove_prefix(1);
    if (text.size() != 8 && text.size() != 6) return 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    }
    DWORD value = std::strtoul(std::string(text).c_str(), nullptr, 16);
    return text.size() == 6 ? (0xFF000000u | value) : value;
}

ImageDescription ImageDescription::Parse(std::string_view text) {
    ImageDescription image;
    text = Trim(text);
    if (text.find("='") == std::string_view::npos) {
        image.file = std::string(text);
        return image;
    }
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        size_t keyEnd = at;
        while (keyEnd < text.size() && IsKeyChar(text[keyEnd])) ++keyEnd;
        if (keyEnd == at || keyEnd + 1 >= text.size() || text[keyEnd] != '=' || text[keyEnd + 1] != '\'') break;
        size_t valueStart = keyEnd + 2;
        size_t close = valueStart;
        while (close < text.size() && !(text[close] == '\'' && ClosesValue(text, close))) ++close;
        if (close >= text.size()) break;  // an unterminated value is dropped
        Apply(image, text.substr(at, keyEnd - at), text.substr(valueStart, close - valueStart));
        at = close + 1;
    }
    return image;
}
