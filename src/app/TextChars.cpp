#include "TextChars.h"

#include <algorithm>

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t NextCharStart(const std::string& text, size_t i) {
    size_t next = i + 1;
    while (next < text.size() && IsContinuationByte(text[next])) ++next;
    return std::min(text.size(), next);
}

size_t CharBoundaryAtOrBefore(const std::string& text, size_t limit) {
    if (limit >= text.size()) return text.size();
    while (limit > 0 && IsContinuationByte(text[limit])) --limit;
    return limit;
}

bool EndsWithChar(const std::string& text, char c) { return !text.empty() && text.back() == c; }

size_t FirstCharIndex(const std::string& text, char wanted) { return text.find(wanted); }

size_t LastCharIndex(const std::string& text, char wanted) { return text.rfind(wanted); }

std::string SlashesToBackslashes(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string AddTrailingBackslash(const std::string& path) {
    if (path.size() < 2) return path;
    std::string text = SlashesToBackslashes(path);
    if (!EndsWithChar(text, '\\')) text += '\\';
    return text;
}
