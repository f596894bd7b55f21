// The list that outlives the program, as the main window keeps it: saved while the program
// runs (at most every 2 s, by the keeper), offered back at the next start when rows were left
// unfinished (a crash, a forced close, a close with rows still to convert), and removed when a
// normal close leaves nothing to convert.
#include <cstdio>

#include "AppInfo.h"
#include "Catalog.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "Log.h"
#include "MainWnd.h"
#include "MessageBoxText.h"
#include "PreviewPicture.h"
#include "SavedListFile.h"
#include "SavedListKeeper.h"
#include "WindowTimers.h"

namespace {

constexpr UINT kSavedListCheckMs = 500;
const char kRecoverQuestion[] = "上次还有 %d 个文件未完成转换，是否恢复列表？";

std::string& SavedListFolderInUse() {
    static std::string folder = DefaultSavedListFolder();
    return folder;
}

ItemRunState RestoredState(const MediaItem& item) {
    switch (item.convertOutcome) {
        case ConvertOutcome::kSucceeded:
            return ItemRunState::kConverted;
        case ConvertOutcome::kFailed:
            return ItemRunState::kFailed;
        case ConvertOutcome::kStopped:
            return ItemRunState::kStopped;
        case ConvertOutcome::kSkipped:
            return ItemRunState::kSkipped;
        default:
            return ItemRunState::kWaiting;
    }
}

}  // namespace

void CMainWnd::UseSavedListFolder(const std::string& folder) { SavedListFolderInUse() = folder; }

void CMainWnd::StartKeepingTheList() {
    const std::string& folder = SavedListFolderInUse();
    if (folder.empty()) return;  // the system names no place for it: the close question guards the list
    SavedListLoad load = SavedListFile(folder).Load();
    for (const std::string& problem : load.problems) WriteLog(problem);
    savedList_ = std::make_unique<SavedListKeeper>(folder);
    // The catalogue may have chosen the preset already, before there was a keeper to tell.
    savedList_->ChoosePreset(currentPreset);
    const int unfinished = load.found ? load.list.UnfinishedCount() : 0;
    if (unfinished == 0) {
        savedList_->Discard();
    } else {
        char question[160];
        std::snprintf(question, sizeof question, kRecoverQuestion, unfinished);
        const int answer = MessageBoxText(hWnd_, question, GetAppInfo().displayName,
                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
        if (answer == IDYES) {
            RestoreSavedList(load.list);
        } else {
            savedList_->Discard();
        }
    }
    SetTimer(hWnd_, kSavedListTimer, kSavedListCheckMs, nullptr);
}

void CMainWnd::RestoreSavedList(SavedList& list) {
    // A row that was converting comes back waiting, and its partial output goes only while it
    // is still the file this program made.
    const int removed = RecoverInterruptedRows(list);
    if (removed > 0) WriteLog("恢复列表：已删除 " + std::to_string(removed) + " 个不完整的输出文件");
    if (!list.preset.categoryTitle.empty()) OnPresetChosen(&list.preset);
    InstallPreviewPreparer();
    for (const MediaItemRef& item : ListSavedRows(list)) {
        BuildItemRow(item.get());
        const ItemRunState state = RestoredState(*item);
        if (state != ItemRunState::kWaiting) ItemChanged(*item, state, -1, item->convertFailureText);
    }
    SetStatusFormatted("已恢复 %d 个文件", lstFile_ ? lstFile_->GetCount() : 0);
}

void CMainWnd::SaveListIfDue() {
    if (savedList_) savedList_->SaveIfDue();
}

void CMainWnd::StopKeepingTheList() {
    if (!savedList_) return;
    KillTimer(hWnd_, kSavedListTimer);
    savedList_->CloseNormally();
    savedList_.reset();
}
