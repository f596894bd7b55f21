#include "ProgramFolder.h"

#include <windows.h>

#include "Utf8.h"

namespace {

std::string FolderOfModule() {
    // The buffer grows until the whole name fits: a deep program folder is not cut off.
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size()) {
        path.resize(path.size() * 2);
    }
    std::string folder = WideToUtf8(std::wstring_view(path.data(), length));
    size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

}  // namespace

const std::string& ProgramFolder() {
    static const std::string folder = FolderOfModule();
    return folder;
}
