// File system access for the engine through extended-length UTF-16 paths ("\\?\" form), so
// that names with any character and paths longer than MAX_PATH work the same.
#pragma once
#include <cstdint>
#include <string>

// The "\\?\" (or "\\?\UNC\") form of a UTF-8 path, made absolute first. The names stay
// exactly as given: a trailing dot or space, a device name ("CON.mp4", "nul.avi") or a name
// that looks like a short alias reaches the file that bears it, where the system's own
// normalisation would strip the dot or open the device. Only "." and ".." segments go.
std::wstring ExtendedLengthPath(const std::string& path);
// The same as UTF-8, for a child program's command line: the converter opens the very file
// the program means.
std::string ExtendedLengthPathText(const std::string& path);

// INVALID_FILE_ATTRIBUTES when the path does not exist.
unsigned long GetPathAttributes(const std::string& path);
bool IsExistingFolder(const std::string& path);
// Opened for reading with read and write sharing, as an existing file; 0 when it cannot be
// (error, when given, then has the system's error code).
uint64_t ReadFileSize(const std::string& path, bool* opened = nullptr, unsigned long* error = nullptr);
bool DeleteFilePath(const std::string& path);
// Creates the folder and every missing folder above it. False, with the system's error code,
// when one cannot be made (a file in the way gives ERROR_DIRECTORY).
bool CreateFolderPath(const std::string& folder, unsigned long& error);
