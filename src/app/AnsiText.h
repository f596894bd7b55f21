// Character boundaries in the program's ANSI texts (GBK here), where the trail byte of a
// double-byte character may equal an ASCII byte such as the backslash. The system's own
// code-page scanner finds them, so that no part of the program carries a scanner of its own.
#pragma once
#include <string>

// The byte offset where the character that holds byte `limit` begins, i.e. the longest prefix
// of at most `limit` bytes that ends on a character boundary. A zero byte ends the scan.
size_t CharBoundaryAtOrBefore(const std::string& text, size_t limit);
// True when the last character (not merely the last byte) is the single-byte character c.
bool EndsWithChar(const std::string& text, char c);
