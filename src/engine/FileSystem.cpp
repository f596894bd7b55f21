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

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Where the names below the root begin: after "\\server\share\" or "C:\"; npos for a path
// that is not absolute.
size_t RootLength(const std::wstring& path) {
    if (StartsWith(path, L"\\\\")) {
        size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos) return path.size();
        size_t share = path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\') return 3;
    return std::wstring::npos;
}

// A relative path ("clip.mp4", "C:clip.mp4", "\\clip.mp4") made absolute against the current
// folder. Only the folder part goes through the system, which would also strip trailing dots
// and spaces and turn device names into devices; the names given stay as they are.
std::wstring Absolute(const std::wstring& path) {
    std::wstring base;
    std::wstring rest;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        base = FullPath(path.substr(0, 2));
        rest = path.substr(2);
    } else if (StartsWith(path, L"\\")) {
        base = FullPath(L"\\");
        rest = path.substr(1);
    } else {
        base = FullPath(L".");
        rest = path;
    }
    if (base.empty() || base.back() != L'\\') base += L'\\';
    return base + rest;
}

// The names below the root, with "." and ".." segments and doubled backslashes taken out as the
// system does, and every other name exactly as it is.
std::wstring CollapsedNames(const std::wstring& names) {
    std::vector<std::wstring> kept;
    size_t at = 0;
    while (at <= names.size()) {
        size_t end = names.find(L'\\', at);
        if (end == std::wstring::npos) end = names.size();
        const std::wstring name = names.substr(at, end - at);
        if (name == L"..") {
            if (!kept.empty()) kept.pop_back();
        } else if (!name.empty() && name != L".") {
            kept.push_back(name);
        }
        at = end + 1;
    }
    std::wstring joined;
    for (size_t i = 0; i < kept.size(); ++i) joined += (i ? L"\\" : L"") + kept[i];
    // A folder given with its trailing backslash keeps it, so that a name can be put after it.
    if (!joined.empty() && !names.empty() && names.back() == L'\\') joined += L'\\';
    return joined;
}

}  // namespace

std::wstring ExtendedLengthPath(const std::string& path) {
    std::wstring wide = Utf8ToWide(path);
    if (wide.empty()) return wide;
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    // Already a name space path ("\\?\", or a device's "\\.\"): the system reads it as it is.
    if (StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return wide;
    size_t root = RootLength(wide);
    if (root == std::wstring::npos) {
        wide = Absolute(wide);
        root = RootLength(wide);
        if (root == std::wstring::npos) return L"\\\\?\\" + wide;
    }
    const std::wstring names = CollapsedNames(wide.substr(std::min(root, wide.size())));
    std::wstring rootText = wide.substr(0, root);
    if (!rootText.empty() && rootText.back() != L'\\') rootText += L'\\';
    if (StartsWith(rootText, L"\\\\")) return L"\\\\?\\UNC\\" + rootText.substr(2) + names;
    return L"\\\\?\\" + rootText + names;
}

std::string ExtendedLengthPathText(const std::string& path) { return WideToUtf8(ExtendedLengthPath(path)); }

unsigned long GetPathAttributes(const std::string& path) {
    std::wstring wide = ExtendedLengthPath(path);
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

bool IsExistingFolder(const std::string& path) {
    DWORD attributes = GetPathAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint64_t ReadFileSize(const std::string& path, bool* opened, unsigned long* error) {
    if (opened) *opened = false;
    if (error) *error = 0;
    std::wstring wide = ExtendedLengthPath(path);
    if (wide.empty()) {
        if (error) *error = ERROR_INVALID_NAME;
        return 0;
    }
    UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        if (error) *error = GetLastError();
        return 0;
    }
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
