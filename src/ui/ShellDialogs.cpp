// The shell dialogs; see ShellDialogs.h.
#include "ShellDialogs.h"

#include <cderr.h>
#include <commdlg.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "ComObject.h"
#include "FolderExists.h"
#include "KnownFolder.h"
#include "MediaFileTypes.h"
#include "SystemLibrary.h"
#include "Utf8.h"

namespace {

constexpr char kFolderTitle[] = "请选择文件夹:";

struct TaskMemFree {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using UniqueItemIdList = std::unique_ptr<ITEMIDLIST, TaskMemFree>;
using UniqueTaskText = std::unique_ptr<wchar_t, TaskMemFree>;

// The folder's path as the shell parses it: no trailing backslash but on a drive's root.
std::wstring ShellFolderPath(const std::string& folder) {
    std::wstring wide = Utf8ToWide(folder);
    while (wide.size() > 3 && wide.back() == L'\\') wide.pop_back();
    return wide;
}

// The last selection's folder; window thread only, like the dialog.
std::string& LastChosenFolder() {
    static std::string folder;
    return folder;
}

int CALLBACK TreeStarted(HWND dialog, UINT message, LPARAM, LPARAM startFolder) {
    if (message == BFFM_INITIALIZED && startFolder) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, startFolder);
    return 0;
}

}  // namespace

std::string BrowseForFolder(HWND owner, const std::string& startFolder) {
    IFileOpenDialog* created = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&created))) ||
        !created) {
        return BrowseForFolderTree(owner, startFolder);
    }
    ComPtr<IFileOpenDialog> dialog(created);
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(Utf8ToWide(kFolderTitle).c_str());
    if (!startFolder.empty() && FolderExists(startFolder)) {
        IShellItem* folder = nullptr;
        if (SUCCEEDED(SHCreateItemFromParsingName(ShellFolderPath(startFolder).c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(&folder))) &&
            folder) {
            ComPtr<IShellItem> owned(folder);
            dialog->SetFolder(folder);
        }
    }
    if (FAILED(dialog->Show(owner))) return std::string();
    IShellItem* chosen = nullptr;
    if (FAILED(dialog->GetResult(&chosen)) || !chosen) return std::string();
    ComPtr<IShellItem> result(chosen);
    wchar_t* raw = nullptr;
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &raw))) return std::string();
    UniqueTaskText path(raw);
    return path ? WideToUtf8(path.get()) : std::string();
}

std::string BrowseForFolderTree(HWND owner, const std::string& startFolder) {
    wchar_t display[MAX_PATH] = {};
    const std::wstring title = Utf8ToWide(kFolderTitle);
    const std::wstring start = FolderExists(startFolder) ? ShellFolderPath(startFolder) : std::wstring();
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = TreeStarted;
    info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    UniqueItemIdList chosen(SHBrowseForFolderW(&info));
    if (!chosen) return std::string();
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(chosen.get(), path)) return std::string();
    return WideToUtf8(path);
}

std::string ChooseFilesStartFolder() {
    const std::string& last = LastChosenFolder();
    if (!last.empty() && FolderExists(last)) return last;
    return KnownFolderPath(FOLDERID_Videos);
}

void SetChooseFilesFolder(const std::string& folder) { LastChosenFolder() = folder; }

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
    static const std::wstring filters = FilterText(AddFilesFilters());
    const std::wstring startFolder = Utf8ToWide(ChooseFilesStartFolder());
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = names.get();
    dialog.nMaxFile = static_cast<DWORD>(room);
    // Without a start folder the dialog opens in the current folder, which is the program's.
    dialog.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    // The dialog's library (and the printing libraries it pulls in) is loaded on first use
    // rather than with the program, which made every start some 20 ms slower under Wine.
    using OpenDialog = BOOL(WINAPI*)(OPENFILENAMEW*);
    using DialogError = DWORD(WINAPI*)();
    static const auto openDialog = SystemFunction<OpenDialog>(L"comdlg32.dll", "GetOpenFileNameW");
    static const auto dialogError = SystemFunction<DialogError>(L"comdlg32.dll", "CommDlgExtendedError");
    if (!openDialog) return 0;
    if (openDialog(&dialog)) {
        paths = ParseOpenFileNames(names.get());
        if (!paths.empty()) {
            const std::string& first = paths.front();
            SetChooseFilesFolder(first.substr(0, first.find_last_of('\\') + 1));
        }
    } else if (tooMany && dialogError && dialogError() == FNERR_BUFFERTOOSMALL) {
        // The buffer then holds only the size it would have needed: no name at all can be
        // trusted, so none is taken.
        *tooMany = true;
    }
    return static_cast<int>(paths.size());
}
