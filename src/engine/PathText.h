// Path and size texts of the engine: file names, extensions, titles and sizes. Texts are the
// program's UTF-8; scans step over whole characters, so a cut never splits one.
#pragma once
#include <cstdint>
#include <string>

#include "TextChars.h"  // LastCharIndex, AddTrailingBackslash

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
// ASCII letters upper-cased; other characters unchanged.
std::string UpperAscii(const std::string& text);

// Keys of the item list's duplicate check: the extended-length full form of a path,
// upper-cased with the system's invariant table as the file system compares names (ordinal,
// ignoring case; Chinese and other non-ASCII letters included), so that every spelling of one
// file gives one key. For a UTF-8 path given from outside (a drop, the file dialog, the
// command line): it is made full (relative, forward slashes) with its names kept as they are
// (a trailing dot or space, a device name: each is a file of its own), and an existing file
// named by its short 8.3 alias gets its long name.
std::wstring ItemPathKey(const std::string& path);
// For a file the folder walk found: the key of its folder (ItemPathKey of the folder with its
// trailing backslash) and its name, without a system call; it equals the key of the path.
std::wstring ItemPathKey(const std::wstring& folderKey, const std::string& name);
