// Conversions between the program's ANSI texts and what the web and data files use: UTF-8,
// percent escapes, XML entities, backslash and \u escapes, Windows file names, trimming.
// Every helper returns a new text and none reports failure.
#pragma once
#include <string>

#include "TextCodec.h"  // Utf8ToAnsi, AnsiToUtf8

// Every byte of 0x80 or more of the UTF-8 form becomes %XX (upper case); the rest is copied.
std::string EncodeUrlUtf8(const std::string& text);
// The same rule over the ANSI bytes themselves.
std::string EncodeUrlGbk(const std::string& text);
// Thirteen entity passes in a fixed order, &amp; first, so &amp;lt; ends as "<".
std::string UnescapeXml(const std::string& text);
// Backslash escapes: \" \/ \\ and \b \f \n \r \t give the escaped byte itself, \uXXXX one
// UTF-16 unit in the ANSI code page; a \u without four hex digits ends the output there.
std::string UnescapeUnicode(const char* text);
// Removes CR, LF, tab and \ / : * ? " < > |, then trailing dots, then surrounding white space.
std::string FilterInvalidFileName(const std::string& text);
// Removes space, tab, LF, VT, FF and CR from the end, then from the start.
std::string TrimText(const std::string& text);
