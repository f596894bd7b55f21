// Path and size texts of the engine: file names, extensions, titles and sizes. Texts are the program's ANSI
// (GBK) byte strings: every scan steps over double-byte characters whole, so a trail byte
// that happens to be 0x5C is never taken for a backslash.
#pragma once
#include <cstdint>
#include <string>

#include "AnsiText.h"  // LastCharIndex, AddTrailingBackslash

// "/" to backslash; the text after the last backslash (empty when the path ends with one,
// the whole text when it has none).
std::string GetFileNamePart(const std::string& path);
// The text after the last "."; empty when there is no ".".
std::string GetFileExt(const std::string& name);
// The file name of a path without its extension; a path naming an existing folder keeps its
// last component whole, and so does a component without ".".
std::string GetFileTitle(const std::string& path);
// "%.2f GB", "%.2f MB", "%.2f KB" or "%d byte".
std::string FormatFileSize(uint64_t size);
// ASCII letters upper-cased; double-byte characters unchanged.
std::string UpperAscii(const std::string& text);

// Keys of the item list's duplicate check: the extended-length full form of a path,
// upper-cased with the system's invariant table as the file system compares names (ordinal,
// ignoring case; Chinese and other non-ASCII letters included), so that every spelling of one
// file gives one key. For a path given from outside (a drop, the file dialog): the system
// makes it full.
std::wstring ItemPathKey(const std::string& path);
// For a file the folder walk found: the key of its folder (ItemPathKey of the folder with its
// trailing backslash) and its name, without a system call. Trailing dots and spaces of the
// name go, as they go when the system makes a path full, so that both keys of a file agree.
std::wstring ItemPathKey(const std::wstring& folderKey, const std::string& name);
