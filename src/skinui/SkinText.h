// Text inside the toolkit: controls hold UTF-8 texts, the skin files' own encoding, and draw
// them through the UTF-16 API (Utf8.h) at the moment of drawing.
#pragma once
#include <string_view>

#include "Utf8.h"  // Utf8ToWide, WideToUtf8

namespace skinui {

// ASCII-only case folding; the bytes of other characters are compared as they are.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace skinui
