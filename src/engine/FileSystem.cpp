// Extended-length file access; see FileSystem.h.
#include "FileSystem.h"

#include <windows.h>

#include <vector>

#include "TextCodec.h"
#include "UniqueHandle.h"

namespace {

std::wstring FullPath(const std::wstring& wide) {
    DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::vector<wchar_t> buffer(needed + 1);
    DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) return wide;
    return std::wstring(buffer.data(), length);
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::wstring ExtendedLengthPath(const std::string& path) {
    std::wstring wide = AnsiToWide(path);
    if (wide.empty()) return wide;
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    if (StartsWith(wide, L"\\\\?\\")) return wide;
    wide = FullPath(wide);
    if (StartsWith(wide, L"\\\\?\\")) return wide;
    if (StartsWith(wide, L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
    return L"\\\\?\\" + wide;
}

unsigned long GetPathAttributes(const std::string& path) {
    std::wstring wide = ExtendedLengthPath(path);
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

bool IsExistingFolder(const std::string& path) {
    DWORD attributes = GetPathAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint64_t ReadFileSize(const std::string& path, bool* opened) {
    if (opened) *opened = false;
    std::wstring wide = ExtendedLengthPath(path);
    if (wide.empty()) return 0;
    UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    if (opened) *opened = true;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) return 0;
    return static_cast<uint64_t>(size.QuadPart);
}

bool DeleteFilePath(const std::string& path) {
    std::wstring wide = ExtendedLengthPath(path);
    return !wide.empty() && DeleteFileW(wide.c_str());
}

std::wstring PathKey(const std::string& path) {
    std::wstring key = ExtendedLengthPath(path);
    if (!key.empty()) CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

bool SamePath(const std::string& a, const std::string& b) { return PathKey(a) == PathKey(b); }
