// The shell dialogs; see ShellDialogs.h.
#include "ShellDialogs.h"

#include <cderr.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "SystemLibrary.h"
#include "Utf8.h"

namespace {

constexpr wchar_t kAllFilesFilter[] = L"All Files(*.*)\0*.*\0";

struct ItemIdListFree {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};
using UniqueItemIdList = std::unique_ptr<ITEMIDLIST, ItemIdListFree>;

}  // namespace

std::string BrowseForFolder(HWND owner) {
    wchar_t display[MAX_PATH] = {};
    const std::wstring title = Utf8ToWide("请选择文件夹:");
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    UniqueItemIdList chosen(SHBrowseForFolderW(&info));
    if (!chosen) return std::string();
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(chosen.get(), path)) return std::string();
    return WideToUtf8(path);
}

std::vector<std::string> ParseOpenFileNames(const wchar_t* buffer) {
    std::vector<std::string> paths;
    if (!buffer || !*buffer) return paths;
    const std::wstring first = buffer;
    const wchar_t* next = buffer + first.size() + 1;
    if (!*next) {
        paths.push_back(WideToUtf8(first));
        return paths;
    }
    std::string folder = WideToUtf8(first);
    if (folder.back() != '\\') folder += '\\';
    for (; *next; next += std::wcslen(next) + 1) paths.push_back(folder + WideToUtf8(next));
    return paths;
}

int ChooseFiles(std::vector<std::string>& paths, bool* tooMany, size_t room) {
    paths.clear();
    if (tooMany) *tooMany = false;
    room = std::max<size_t>(room, 2);
    std::unique_ptr<wchar_t[]> names(new wchar_t[room + 2]());
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = kAllFilesFilter;
    dialog.lpstrFile = names.get();
    dialog.nMaxFile = static_cast<DWORD>(room);
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    // The dialog's library (and the printing libraries it pulls in) is loaded on first use
    // rather than with the program, which made every start some 20 ms slower under Wine.
    using OpenDialog = BOOL(WINAPI*)(OPENFILENAMEW*);
    using DialogError = DWORD(WINAPI*)();
    static const auto openDialog = SystemFunction<OpenDialog>(L"comdlg32.dll", "GetOpenFileNameW");
    static const auto dialogError = SystemFunction<DialogError>(L"comdlg32.dll", "CommDlgExtendedError");
    if (!openDialog) return 0;
    if (openDialog(&dialog)) {
        paths = ParseOpenFileNames(names.get());
    } else if (tooMany && dialogError && dialogError() == FNERR_BUFFERTOOSMALL) {
        // The buffer then holds only the size it would have needed: no name at all can be
        // trusted, so none is taken.
        *tooMany = true;
    }
    return static_cast<int>(paths.size());
}
