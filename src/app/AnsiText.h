// Character scanning of the program's ANSI texts (GBK here), where the trail byte of a
// double-byte character may equal an ASCII byte such as the backslash or "|". The system's
// own code-page scanner finds the character boundaries, so that no part of the program
// carries a scanner of its own. Characters searched for are single-byte ones.
#pragma once
#include <string>

// The byte offset where the character after the one starting at byte i begins (i + 1 or
// i + 2, never past the end).
size_t NextCharStart(const std::string& text, size_t i);
// The byte offset where the character that holds byte `limit` begins, i.e. the longest prefix
// of at most `limit` bytes that ends on a character boundary.
size_t CharBoundaryAtOrBefore(const std::string& text, size_t limit);
// True when the last character (not merely the last byte) is c.
bool EndsWithChar(const std::string& text, char c);
// Byte offset of the first / last character equal to wanted, or npos.
size_t FirstCharIndex(const std::string& text, char wanted);
size_t LastCharIndex(const std::string& text, char wanted);
// Every "/" character becomes a backslash.
std::string SlashesToBackslashes(std::string text);
// Texts shorter than 2 bytes are returned unchanged; otherwise "/" becomes a backslash and a
// backslash is appended unless the text ends with one.
std::string AddTrailingBackslash(const std::string& path);
