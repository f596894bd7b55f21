// Conversions between the program's ANSI texts (the thread's code page, GBK here), UTF-8 and
// UTF-16, through the system's converters with their default flags. Characters the target
// lacks come out as the system's default character; empty or null input gives empty output.
#pragma once
#include <string>

std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::string Utf8ToAnsi(const char* text);
std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
