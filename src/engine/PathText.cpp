// Path and size texts; see PathText.h.
#include "PathText.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "FileSystem.h"
#include "Utf8.h"

namespace {

// The invariant upper case that the system's ordinal, case-ignoring comparison uses.
void UpperCaseInPlace(std::wstring& text) {
    if (text.empty()) return;
    const int length = static_cast<int>(text.size());
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(), length, &text[0], length, nullptr, nullptr, 0);
}

}  // namespace

std::string GetFileNamePart(const std::string& path) {
    std::string text = SlashesToBackslashes(path);
    size_t slash = LastCharIndex(text, '\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string GetFileExt(const std::string& name) {
    size_t dot = LastCharIndex(name, '.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string GetFileTitle(const std::string& path) {
    std::string text = SlashesToBackslashes(path);
    size_t slash = LastCharIndex(text, '\\');
    if (slash == std::string::npos) return path;
    std::string last = text.substr(slash + 1);
    if (IsExistingFolder(text)) return last;
    size_t dot = LastCharIndex(last, '.');
    return dot == std::string::npos ? last : last.substr(0, dot);
}

std::string FormatFileSize(uint64_t size) {
    char text[64] = {};
    if (size >= 1073741824ull) {
        std::snprintf(text, sizeof(text), "%.2f GB", static_cast<double>(size) / 1073741824.0);
    } else if (size >= 1048576ull) {
        std::snprintf(text, sizeof(text), "%.2f MB", static_cast<double>(size) / 1048576.0);
    } else if (size >= 1024ull) {
        std::snprintf(text, sizeof(text), "%.2f KB", static_cast<double>(size) / 1024.0);
    } else {
        std::snprintf(text, sizeof(text), "%d byte", static_cast<int>(size));
    }
    return text;
}

std::string UpperAscii(const std::string& text) {
    std::string upper = text;
    for (size_t i = 0; i < upper.size(); i = NextCharStart(upper, i)) {
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    }
    return upper;
}

namespace {

std::wstring SystemLongPath(const std::wstring& path) {
    DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return path;
    std::wstring longPath(needed, L'\0');
    DWORD length = GetLongPathNameW(path.c_str(), longPath.data(), needed);
    if (length == 0 || length >= needed) return path;
    longPath.resize(length);
    return longPath;
}

// The long form of an existing extended-length path, so that a short 8.3 alias
// ("CLIPFO~1.MP4") keys as the name the folder walk finds; a path that does not exist (yet)
// stays as it is. Wine passes "\\?\" paths through unchanged, so a drive path short enough
// is asked about once more without its prefix.
std::wstring LongForm(const std::wstring& path) {
    std::wstring longPath = SystemLongPath(path);
    const bool drivePath = path.size() > 6 && path.compare(0, 4, L"\\\\?\\") == 0 && path[5] == L':';
    if (longPath != path || !drivePath || path.size() - 4 >= MAX_PATH) return longPath;
    const std::wstring plain = path.substr(4);
    longPath = SystemLongPath(plain);
    return longPath == plain ? path : L"\\\\?\\" + longPath;
}

}  // namespace

std::wstring ItemPathKey(const std::string& path) {
    std::wstring key = ExtendedLengthPath(path);
    if (key.empty()) return key;
    key = LongForm(key);
    UpperCaseInPlace(key);
    return key;
}

std::wstring ItemPathKey(const std::wstring& folderKey, const std::string& name) {
    const size_t keptBytes = name.find_last_not_of(". ");
    const size_t nameBytes = keptBytes == std::string::npos ? 0 : keptBytes + 1;
    // Most names are plain ASCII: one byte per character in UTF-8, and only a-z have another
    // case. A folder walk makes one key per file, so these skip two system calls and
    // two copies.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::wstring key;
        key.reserve(folderKey.size() + nameBytes);
        key.append(folderKey);
        for (size_t i = 0; i < nameBytes; ++i) {
            const char c = name[i];
            key.push_back(static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
        }
        return key;
    }
    std::wstring wideName = Utf8ToWide(name);
    const size_t kept = wideName.find_last_not_of(L". ");
    wideName.erase(kept == std::wstring::npos ? 0 : kept + 1);
    UpperCaseInPlace(wideName);
    return folderKey + wideName;
}
