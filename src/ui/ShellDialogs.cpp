// The shell dialogs; see ShellDialogs.h.
#include "ShellDialogs.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <memory>

#include "SystemLibrary.h"

namespace {

// Room for 260000 characters of selected names, as a large batch of files needs.
constexpr size_t kFileNameRoom = 260000;
constexpr char kAllFilesFilter[] = "All Files(*.*)\0*.*\0";

struct ItemIdListFree {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};
using UniqueItemIdList = std::unique_ptr<ITEMIDLIST, ItemIdListFree>;

}  // namespace

std::string BrowseForFolder(HWND owner) {
    char display[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = "请选择文件夹:";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    UniqueItemIdList chosen(SHBrowseForFolderA(&info));
    if (!chosen) return std::string();
    char path[MAX_PATH] = {};
    if (!SHGetPathFromIDListA(chosen.get(), path)) return std::string();
    return path;
}

std::vector<std::string> ParseOpenFileNames(const char* buffer) {
    std::vector<std::string> paths;
    if (!buffer || !*buffer) return paths;
    const std::string first = buffer;
    const char* next = buffer + first.size() + 1;
    if (!*next) {
        paths.push_back(first);
        return paths;
    }
    std::string folder = first;
    // The last character, not the last byte: a double-byte character may end in 0x5C.
    if (*CharPrevExA(CP_ACP, folder.c_str(), folder.c_str() + folder.size(), 0) != '\\') folder += '\\';
    for (; *next; next += std::strlen(next) + 1) paths.push_back(folder + next);
    return paths;
}

int ChooseFiles(std::vector<std::string>& paths) {
    paths.clear();
    std::unique_ptr<char[]> names(new char[kFileNameRoom + 2]());
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = kAllFilesFilter;
    dialog.lpstrFile = names.get();
    dialog.nMaxFile = static_cast<DWORD>(kFileNameRoom);
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    // The dialog's library (and the printing libraries it pulls in) is loaded on first use
    // rather than with the program, which made every start some 20 ms slower under Wine.
    using OpenDialog = BOOL(WINAPI*)(OPENFILENAMEA*);
    static const auto openDialog = SystemFunction<OpenDialog>(L"comdlg32.dll", "GetOpenFileNameA");
    if (openDialog && openDialog(&dialog)) paths = ParseOpenFileNames(names.get());
    return static_cast<int>(paths.size());
}
