#include "FileBytes.h"

#include <windows.h>

#include "UniqueHandle.h"

bool ReadFileBytes(const std::wstring& path, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || static_cast<unsigned long long>(size.QuadPart) > maxBytes) return false;
    char piece[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), piece, sizeof(piece), &got, nullptr)) return false;
        if (got == 0) break;
        bytes.append(piece, got);
        // The file may have grown since its size was read.
        if (bytes.size() > maxBytes) return false;
    }
    return true;
}
