#include "AnsiText.h"

#include <windows.h>

namespace {

// CharPrevExA walks from the start of the text, so it never mistakes a trail byte for a
// character of its own.
size_t StartOfCharBefore(const std::string& text, size_t end) {
    const char* begin = text.c_str();
    return static_cast<size_t>(CharPrevExA(CP_THREAD_ACP, begin, begin + end, 0) - begin);
}

}  // namespace

size_t CharBoundaryAtOrBefore(const std::string& text, size_t limit) {
    if (limit >= text.size()) return text.size();
    return StartOfCharBefore(text, limit + 1);
}

bool EndsWithChar(const std::string& text, char c) {
    if (text.empty()) return false;
    size_t last = StartOfCharBefore(text, text.size());
    return last + 1 == text.size() && text[last] == c;
}
