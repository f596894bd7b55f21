// Text conversions inside the toolkit. Controls hold the program's ANSI texts (the thread's
// code page); skin files are UTF-8 and are converted to ANSI as they are read; everything
// is drawn through the UTF-16 API, converted at the moment of drawing.
#pragma once
#include <string>
#include <string_view>

namespace skinui {

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
std::string Utf8ToAnsi(std::string_view text);

// ASCII-only case folding, safe on GBK text (trail bytes are never touched as letters).
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace skinui
