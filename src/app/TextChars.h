// Character scanning of the program's UTF-8 texts. A byte below 0x80 is always a character of
// its own in UTF-8 (lead and continuation bytes are 0x80 and up), so a backslash or "|" found
// by its byte is that character; these helpers only keep cuts on character boundaries.
#pragma once
#include <string>

// The byte offset where the character after the one starting at byte i begins (never past
// the end).
size_t NextCharStart(const std::string& text, size_t i);
// The byte offset where the character that holds byte `limit` begins, i.e. the longest prefix
// of at most `limit` bytes that ends on a character boundary.
size_t CharBoundaryAtOrBefore(const std::string& text, size_t limit);
// True when the last character is c.
bool EndsWithChar(const std::string& text, char c);
// Byte offset of the first / last character equal to wanted (an ASCII character), or npos.
size_t FirstCharIndex(const std::string& text, char wanted);
size_t LastCharIndex(const std::string& text, char wanted);
// Every "/" character becomes a backslash.
std::string SlashesToBackslashes(std::string text);
// Texts shorter than 2 bytes are returned unchanged; otherwise "/" becomes a backslash and a
// backslash is appended unless the text ends with one.
std::string AddTrailingBackslash(const std::string& path);
