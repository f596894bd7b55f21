// Where the skin's files come from, for the whole process: a zip archive (from memory, a
// resource or a file) or loose files under the resource path. Full paths on disk are always
// read from disk, so that pictures in the temporary folder can be shown.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace skinui {

class SkinResources {
public:
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    // The resource path ends with a backslash (one is added when missing).
    static void SetResourcePath(std::string_view path);
    static const std::string& GetResourcePath();

    static bool SetZipFromMemory(const void* data, size_t size, std::string* error);
    static bool SetZipFromResource(HINSTANCE module, LPCWSTR name, LPCWSTR type, std::string* error);
    static bool SetZipFromFile(const std::string& path, std::string* error);
    static void ClearZip();
    static bool HasZip();
    // Grows whenever the source of the skin changes, so that caches can tell.
    static unsigned Generation();

    static bool IsFullPath(std::string_view name);
    // Reads a skin file: a full path from disk, otherwise from the archive when one is set,
    // otherwise from the resource path.
    static bool Load(std::string_view name, std::string& bytes, std::string* error);
    static bool ReadDiskFile(const std::string& path, std::string& bytes);
};

}  // namespace skinui
