// The file dialogs of "我的格式"; see PresetFileDialogs.h.
#include "PresetFileDialogs.h"

#include <commdlg.h>

#include <vector>

#include "Utf8.h"

namespace {

// Pairs of name and pattern, each ended by a zero, the list by a second one.
const wchar_t kFilters[] = L"格式文件 (*.xml)\0*.xml\0所有文件 (*.*)\0*.*\0";

std::string AskForFile(HWND owner, bool save) {
    std::vector<wchar_t> name(32768, L'\0');
    if (save) {
        const std::wstring suggested = L"我的格式.xml";
        std::copy(suggested.begin(), suggested.end(), name.begin());
    }
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilters;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = L"xml";
    dialog.lpstrTitle = save ? L"导出我的格式" : L"导入我的格式";
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    return chosen ? WideToUtf8(name.data()) : std::string();
}

}  // namespace

std::string ChoosePresetFileToSave(HWND owner) { return AskForFile(owner, true); }

std::string ChoosePresetFileToOpen(HWND owner) { return AskForFile(owner, false); }
