#include "AnsiText.h"

#include <windows.h>

#include <algorithm>

namespace {

// CharPrevExA walks from the start of the text, so it never mistakes a trail byte for a
// character of its own.
size_t StartOfCharBefore(const std::string& text, size_t end) {
    const char* begin = text.c_str();
    return static_cast<size_t>(CharPrevExA(CP_THREAD_ACP, begin, begin + end, 0) - begin);
}

}  // namespace

size_t NextCharStart(const std::string& text, size_t i) {
    const char* begin = text.c_str();
    const size_t next = static_cast<size_t>(CharNextExA(CP_THREAD_ACP, begin + i, 0) - begin);
    // CharNextExA stays on a zero byte; a zero inside the text is a character of one byte.
    return std::min(text.size(), std::max(next, i + 1));
}

size_t CharBoundaryAtOrBefore(const std::string& text, size_t limit) {
    if (limit >= text.size()) return text.size();
    return StartOfCharBefore(text, limit + 1);
}

bool EndsWithChar(const std::string& text, char c) {
    if (text.empty()) return false;
    size_t last = StartOfCharBefore(text, text.size());
    return last + 1 == text.size() && text[last] == c;
}

size_t FirstCharIndex(const std::string& text, char wanted) {
    for (size_t i = 0; i < text.size(); i = NextCharStart(text, i)) {
        if (text[i] == wanted) return i;
    }
    return std::string::npos;
}

size_t LastCharIndex(const std::string& text, char wanted) {
    size_t found = std::string::npos;
    for (size_t i = 0; i < text.size(); i = NextCharStart(text, i)) {
        if (text[i] == wanted) found = i;
    }
    return found;
}

std::string SlashesToBackslashes(std::string text) {
    for (size_t i = 0; i < text.size(); i = NextCharStart(text, i)) {
        if (text[i] == '/') text[i] = '\\';
    }
    return text;
}

std::string AddTrailingBackslash(const std::string& path) {
    if (path.size() < 2) return path;
    std::string text = SlashesToBackslashes(path);
    if (!EndsWithChar(text, '\\')) text += '\\';
    return text;
}
