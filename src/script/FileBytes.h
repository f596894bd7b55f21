// Reading a whole file by its UTF-16 path, for the files the script host reads itself: the
// script files and the download service's cache files.
#pragma once
#include <cstddef>
#include <string>

// The file's bytes; false when it cannot be opened or read, or holds more than maxBytes.
bool ReadFileBytes(const std::wstring& path, size_t maxBytes, std::string& bytes);
