// A registry tree as lines, for tests that must show that something left no trace: every key
// below a path with its values, in the registry's order. Header only, so that the window
// tests use it too.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "UniqueHandle.h"
#include "Utf8.h"

inline void ListRegistryTree(HKEY root, const std::wstring& path, std::vector<std::string>& lines) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return;
    UniqueRegKey key(raw);
    lines.push_back("[" + WideToUtf8(path) + "]");
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        BYTE data[2048] = {};
        DWORD nameSize = 256, dataSize = sizeof data - 2, type = 0;
        if (RegEnumValueW(key.Get(), i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
        std::string value = type == REG_SZ ? WideToUtf8(reinterpret_cast<wchar_t*>(data)) : "#" + std::to_string(type);
        lines.push_back(WideToUtf8(name) + "=" + value);
    }
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameSize = 256;
        if (RegEnumKeyExW(key.Get(), i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.push_back(name);
    }
    for (const std::wstring& subkey : subkeys) ListRegistryTree(root, path + L"\\" + subkey, lines);
}
