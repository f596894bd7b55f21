#include "TempFolder.h"

#include <windows.h>

#include <atomic>

#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

// Works on extended-length UTF-16 paths, so that trees deeper than MAX_PATH (which some tests
// make on purpose) and names outside the code page are removed as well.
void RemoveTreeWide(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTreeWide(path + L"\\");
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

void RemoveTree(const std::string& folder) { RemoveTreeWide(L"\\\\?\\" + Utf8ToWide(folder)); }

}  // namespace

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    wchar_t wideBase[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, wideBase);
    const std::string base = WideToUtf8(wideBase);
    // Process ids come round again, so a test program that died left folders a later one may
    // be given: only a folder made here and now is taken.
    do {
        path_ = base + "tarnwick-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(counter++) + "\\";
    } while (!CreateDirectoryW(Utf8ToWide(path_).c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TestBinaryFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string folder = WideToUtf8(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

bool WriteTextFile(const std::string& path, const std::string& bytes) {
    UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::string ReadWholeFile(const std::string& path) {
    UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string content;
    if (!file) return content;
    char chunk[64 * 1024];
    DWORD got = 0;
    while (ReadFile(file.Get(), chunk, sizeof(chunk), &got, nullptr) && got > 0) content.append(chunk, got);
    return content;
}

std::vector<std::string> LogFileLines(const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    std::vector<std::string> lines;
    if (bytes.size() < 2) return lines;
    const std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    const std::string text = WideToUtf8(wide);
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

size_t CountFiles(const std::string& pattern) {
    size_t count = 0;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(Utf8ToWide(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        ++count;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return count;
}
