#include "RegistryProfile.h"

#include <algorithm>
#include <vector>

UniqueRegKey OpenProfileSection(const ProfileLocation& where, const char* section) {
    std::string path = "software\\" + where.registryKey + "\\" + where.appName + "\\" + section;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return UniqueRegKey();
    }
    return UniqueRegKey(key);
}

int ProfileReadInt(const ProfileLocation& where, const char* section, const char* key, int fallback) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return fallback;
    DWORD type = 0, value = 0, size = sizeof(value);
    LONG rc = RegQueryValueExA(sectionKey.Get(), key, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return fallback;
    return static_cast<int>(value);
}

std::string ProfileReadString(const ProfileLocation& where, const char* section, const char* key,
                              const std::string& fallback) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return fallback;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(sectionKey.Get(), key, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return fallback;
    }
    // The value may change between the two queries; a second failure is just a missing value.
    std::vector<char> buffer(size + 1, '\0');
    DWORD got = size;
    if (RegQueryValueExA(sectionKey.Get(), key, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
        ERROR_SUCCESS) {
        return fallback;
    }
    buffer[std::min<size_t>(got, size)] = '\0';
    return std::string(buffer.data());
}

bool ProfileWriteInt(const ProfileLocation& where, const char* section, const char* key, int value) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return false;
    DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(sectionKey.Get(), key, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
           ERROR_SUCCESS;
}

bool ProfileWriteString(const ProfileLocation& where, const char* section, const char* key, const std::string& value) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return false;
    return RegSetValueExA(sectionKey.Get(), key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool ProfileDeleteValue(const ProfileLocation& where, const char* section, const char* key) {
    UniqueRegKey sectionKey = OpenProfileSection(where, section);
    if (!sectionKey) return false;
    LONG rc = RegDeleteValueA(sectionKey.Get(), key);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}
