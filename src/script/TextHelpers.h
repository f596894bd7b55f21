// Conversions between the program's UTF-8 texts and what the web and scripts use: percent
// escapes in UTF-8 and in the code page, XML entities, backslash and \u escapes, Windows file
// names, trimming. Every helper takes and returns UTF-8 and none reports failure.
#pragma once
#include <string>

#include "Utf8.h"  // Utf8ToCodePage, CodePageToUtf8

// Every byte of 0x80 or more of the text's UTF-8 bytes becomes %XX (upper case); the rest is copied.
std::string EncodeUrlUtf8(const std::string& text);
// The same rule over the text's bytes in the code page, which the servers of the systems the
// program is made for expect: with GBK, 中文 gives %D6%D0%CE%C4.
std::string EncodeUrlGbk(const std::string& text);
// Thirteen entity passes in a fixed order, &amp; first, so &amp;lt; ends as "<".
std::string UnescapeXml(const std::string& text);
// Backslash escapes: \" \/ \\ and \b \f \n \r \t give the escaped byte itself, \uXXXX the
// UTF-8 of one UTF-16 unit (two escapes that form a surrogate pair give one character, a lone
// half gives U+FFFD, \u0000 nothing); a \u without four hex digits ends the output there.
std::string UnescapeUnicode(const char* text);
// Removes CR, LF, tab and \ / : * ? " < > |, then trailing dots, then surrounding white space
// (by character, through UTF-16).
std::string FilterInvalidFileName(const std::string& text);
// Removes space, tab, LF, VT, FF and CR from the end, then from the start.
std::string TrimText(const std::string& text);
