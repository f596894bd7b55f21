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

// Whether the system reads a name of a plain (not "\\?\") path as itself: it strips a
// trailing dot or space and turns a device name, with any extension, into the device.
bool PlainFormKeepsName(const std::wstring& name) {
    if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    UpperCaseInPlace(stem);
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices) {
        if (stem == device) return false;
    }
    const bool numbered = stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0);
    return !(numbered && stem[3] >= L'0' && stem[3] <= L'9');
}

bool PlainFormKeepsNames(const std::wstring& path) {
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find(L'\\', at);
        if (end == std::wstring::npos) end = path.size();
        if (end > at && !PlainFormKeepsName(path.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

// The long form of an existing extended-length path, so that a short 8.3 alias
// ("CLIPFO~1.MP4") keys as the name the folder walk finds; a path that does not exist (yet)
// stays as it is. Wine passes "\\?\" paths through unchanged, so a drive path short enough
// is asked about once more without its prefix: only one whose names all mean themselves
// without the prefix, or the question would be about another file. Callers ask only for a
// path that may hold an alias (a "~").
std::wstring LongForm(const std::wstring& path) {
    std::wstring longPath = SystemLongPath(path);
    const bool drivePath = path.size() > 6 && path.compare(0, 4, L"\\\\?\\") == 0 && path[5] == L':';
    if (longPath != path || !drivePath || path.size() - 4 >= MAX_PATH) return longPath;
    const std::wstring plain = path.substr(4);
    if (!PlainFormKeepsNames(plain.substr(3))) return path;
    longPath = SystemLongPath(plain);
    return longPath == plain ? path : L"\\\\?\\" + longPath;
}

}  // namespace

std::wstring ItemPathKey(const std::string& path) {
    std::wstring key = ExtendedLengthPath(path);
    if (key.empty()) return key;
    // Only a short 8.3 alias has a "~"; asking the system for every file's long form made
    // each added row four file system calls dearer.
    if (key.find(L'~') != std::wstring::npos) key = LongForm(key);
    UpperCaseInPlace(key);
    return key;
}

std::wstring ItemPathKey(const std::wstring& folderKey, const std::string& name) {
    // Most names are plain ASCII: one byte per character in UTF-8, and only a-z have another
    // case. A folder walk makes one key per file, so these skip two system calls and
    // two copies.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::wstring key;
        key.reserve(folderKey.size() + name.size());
        key.append(folderKey);
        for (const char c : name) key.push_back(static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
        return key;
    }
    std::wstring wideName = Utf8ToWide(name);
    UpperCaseInPlace(wideName);
    return folderKey + wideName;
}
