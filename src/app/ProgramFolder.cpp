#include "ProgramFolder.h"

#include <windows.h>

namespace {

std::string FolderOfModule() {
    char path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

}  // namespace

const std::string& ProgramFolder() {
    static const std::string folder = FolderOfModule();
    return folder;
}
