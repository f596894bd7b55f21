// The system's known folders; see KnownFolder.h.
#include "KnownFolder.h"

#include <objbase.h>

#include "Utf8.h"

std::string KnownFolderPath(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &raw);
    const std::string path = SUCCEEDED(result) && raw ? WideToUtf8(raw) : std::string();
    CoTaskMemFree(raw);
    return path;
}

std::string ProgramFolderIn(REFKNOWNFOLDERID id) {
    std::string path = KnownFolderPath(id);
    if (path.empty()) return path;
    if (path.back() != '\\') path += '\\';
    return path + "Tarnwick\\";
}
