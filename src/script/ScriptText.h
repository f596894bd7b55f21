// The one boundary between the program's UTF-8 texts and the strings scripts hold. Scripts
// (data\param.lua and the users' own) are written in the thread's code page, GBK on the
// systems the program is made for, so every text a script gives or gets is that code page's
// bytes; the program converts at this boundary and nowhere else.
#pragma once
#include <string>
#include <string_view>

#include "Utf8.h"

// A script's string, up to its first zero byte, as the program's text.
inline std::string TextFromScript(std::string_view bytes) { return CodePageToUtf8(bytes); }
// The program's text as the bytes a script sees.
inline std::string TextForScript(std::string_view text) { return Utf8ToCodePage(text); }
