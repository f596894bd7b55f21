// Whether a path names an existing folder (a file of that name is not one).
#pragma once
#include <windows.h>

#include <string>

#include "Utf8.h"

// The wide form takes extended-length paths ("\\?\C:\..."), which reach past MAX_PATH.
inline bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool FolderExists(const std::string& path) { return FolderExists(Utf8ToWide(path)); }
