// Extended-length file access; see FileSystem.h.
#include "FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "FolderExists.h"
#include "UniqueHandle.h"
#include "Utf8.h"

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
    std::wstring wide = Utf8ToWide(path);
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

namespace {

// Where the folder names of an extended-length path begin: after "\\?\C:\" or after the share
// of "\\?\UNC\server\share\".
size_t FirstFolderOffset(const std::wstring& wide) {
    if (StartsWith(wide, L"\\\\?\\UNC\\")) {
        size_t server = wide.find(L'\\', 8);
        size_t share = server == std::wstring::npos ? server : wide.find(L'\\', server + 1);
        return share == std::wstring::npos ? wide.size() : share + 1;
    }
    return std::min(wide.size(), static_cast<size_t>(7));
}

}  // namespace

bool CreateFolderPath(const std::string& folder, unsigned long& error) {
    error = 0;
    std::wstring wide = ExtendedLengthPath(folder);
    while (!wide.empty() && wide.back() == L'\\') wide.pop_back();
    if (wide.empty()) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    if (FolderExists(wide)) return true;
    // Each missing level in turn, from the top.
    for (size_t at = FirstFolderOffset(wide); at <= wide.size(); ++at) {
        if (at != wide.size() && wide[at] != L'\\') continue;
        const std::wstring level = wide.substr(0, at);
        if (CreateDirectoryW(level.c_str(), nullptr) || FolderExists(level)) continue;
        const DWORD failed = GetLastError();
        error = failed == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : failed;
        return false;
    }
    return true;
}
