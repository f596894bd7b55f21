#include "RegistryProfile.h"

#include <algorithm>
#include <vector>

#include "Utf8.h"

UniqueRegKey OpenProfileSection(const ProfileLocation& where, const char* section) {
    std::wstring path = Utf8ToWide("software\\" + where.registryKey + "\\" + where.appName + "\\" + section);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return UniqueRegKey();
    }
    return UniqueRegKey(key);
}

int ProfileReadInt(const ProfileLocation& where, const char* section, const char* key, int fallback) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return fallback;
    DWORD type = 0, value = 0, size = sizeof(value);
    LONG rc = RegQueryValueExW(sectionKey.Get(), Utf8ToWide(key).c_str(), nullptr, &type,
                               reinterpret_cast<BYTE*>(&value), &size);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return fallback;
    return static_cast<int>(value);
}

std::string ProfileReadString(const ProfileLocation& where, const char* section, const char* key,
                              const std::string& fallback) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return fallback;
    const std::wstring name = Utf8ToWide(key);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(sectionKey.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return fallback;
    }
    // The value may change between the two queries; a second failure is just a missing value.
    // Sizes are bytes of UTF-16; an odd size (a value written as raw bytes) loses its last byte.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    if (RegQueryValueExW(sectionKey.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &got) != ERROR_SUCCESS) {
        return fallback;
    }
    buffer[std::min<size_t>(got, size) / sizeof(wchar_t)] = L'\0';
    return WideToUtf8(buffer.data());
}

bool ProfileWriteInt(const ProfileLocation& where, const char* section, const char* key, int value) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return false;
    DWORD data = static_cast<DWORD>(value);
    return RegSetValueExW(sectionKey.Get(), Utf8ToWide(key).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
}

bool ProfileWriteString(const ProfileLocation& where, const char* section, const char* key, const std::string& value) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return false;
    const std::wstring wide = Utf8ToWide(value);
    return RegSetValueExW(sectionKey.Get(), Utf8ToWide(key).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool ProfileDeleteValue(const ProfileLocation& where, const char* section, const char* key) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return false;
    LONG rc = RegDeleteValueW(sectionKey.Get(), Utf8ToWide(key).c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}
