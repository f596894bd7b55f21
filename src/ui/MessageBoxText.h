// The system's message box for the program's UTF-8 texts.
#pragma once
#include <windows.h>

#include <string_view>

#include "Utf8.h"

inline int MessageBoxText(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
    return MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), flags);
}
