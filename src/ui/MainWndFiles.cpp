// The main window's file list: drops and the add-files dialog start imports, each new item
// gets its row and its probe, probe results fill the rows, and rows are removed again. An
// item whose probe still runs when its row goes is kept until the probe has reported.
#include <algorithm>
#include <mutex>

#include "Catalog.h"
#include "DropFiles.h"
#include "Import.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWnd.h"
#include "MediaProbe.h"
#include "PreviewPicture.h"
#include "ShellDialogs.h"
#include "ThumbnailFit.h"
#include "WindowMessages.h"

namespace {

constexpr int kRowHeight = 100;
constexpr UINT kFreeRemovedItemsMs = 100;

// Takes the item's row out of the rows the conversion workers claim; the item stays listed.
void DropModelRow(MediaItem* item) {
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.rows.erase(std::remove(list.rows.begin(), list.rows.end(), item), list.rows.end());
}

void SetText(CControlUI* control, const std::string& text) {
    if (control) control->SetText(text);
}

}  // namespace

void CMainWnd::OnDropFiles(HDROP drop) {
    std::vector<std::string> paths = TakeDroppedPaths(drop);
    if (!paths.empty()) StartImport(std::move(paths));
}

void CMainWnd::AddFiles() {
    std::vector<std::string> paths;
    ChooseFiles(paths);
    // Also with nothing chosen: the import then says that nothing was added.
    StartImport(std::move(paths));
}

void CMainWnd::StartImport(std::vector<std::string> paths) {
    auto shared = std::make_shared<std::vector<std::string>>(std::move(paths));
    threads_.Start([shared] { ImportPaths(std::move(*shared)); }, hWnd_, kReapThreadsMessage);
}

void CMainWnd::OnImportBegin() {
    for (CControlUI* button : {btnAddFile_, btnDel_, btnClear_}) {
        if (button) button->SetEnabled(false);
    }
    ResetImportCounter();
    ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>("正在加载文件，请稍等……"));
}

void CMainWnd::OnImportEnd() {
    for (CControlUI* button : {btnAddFile_, btnDel_, btnClear_}) {
        if (button) button->SetEnabled(true);
    }
    const int imported = ImportCounter();
    if (imported > 0) {
        SetStatusFormatted("共导入 %d 个文件", imported);
    } else {
        ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>("未导入任何文件，请重新选择文件"));
    }
}

void CMainWnd::BuildItemRow(MediaItem* item) {
    if (!item || !lstFile_) return;
    CListContainerElementUI* row = BuildItemRowControls(paintManager_, *item, currentPreset);
    if (!row) return;
    // The list is shown before its first row goes in, so that the row is laid out at once.
    if (!lstFile_->IsVisible()) ShowEmptyGuide(false);
    const int index = InsertItemRow(item);
    lstFile_->InsertItem(row, index, kRowHeight);
    StartMediaLoader(item);
}

void CMainWnd::ShowProbeResult(MediaItem* item) {
    if (!item) return;
    ItemRowView* view = RowOf(item);
    if (!view) return;  // its row was removed; the item goes once this report has been handled
    SetText(view->lblSrcTime, item->duration);
    SetText(view->lblDstTime, item->duration);
    SetText(view->lblSrcReslution, item->videoSize);
    const std::optional<PreviewPicture> picture = LoadPreviewPicture(item->thumbPath);
    if (!picture || !view->btnPreview) return;
    if (picture->path != item->thumbPath) {
        // The bitmap copy is shown; both files go with the item.
        item->pictureFiles.push_back(item->thumbPath);
        item->thumbPath = picture->path;
    }
    view->btnPreview->SetForeImage("");
    view->btnPreview->SetForeImage(
        PreviewImageText(item->thumbPath, FitThumbnail(picture->size.cx, picture->size.cy)));
}

void CMainWnd::ShowEmptyGuide(bool empty) {
    if (centerGuide_) centerGuide_->SetVisible(empty);
    if (lstFile_) lstFile_->SetVisible(!empty);
}

void CMainWnd::RemoveSelectedRow() {
    if (!lstFile_) return;
    const int selected = lstFile_->GetCurSel();
    if (selected < 0) return;
    if (MediaItem* item = ItemOfRow(lstFile_->GetItemAt(selected))) {
        item->view.reset();
        if (IsProbePending(*item)) {
            DropModelRow(item);
            KeepUntilProbed(item);
        } else {
            RemoveItem(item);
        }
    }
    lstFile_->RemoveAt(selected);
    if (lstFile_->GetCount() == 0) ShowEmptyGuide(true);
}

void CMainWnd::ClearList() {
    DetachAllRows();
    ClearItems();
    {
        ItemList& list = GetItemList();
        std::lock_guard<std::mutex> guard(list.lock);
        for (auto& kept : list.items) removedWhileProbed_.insert(kept.get());
    }
    if (!removedWhileProbed_.empty()) SetTimer(hWnd_, kFreeRemovedItemsTimer, kFreeRemovedItemsMs, nullptr);
    if (lstFile_) lstFile_->RemoveAll();
    ShowEmptyGuide(true);
}

void CMainWnd::DetachAllRows() {
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    for (auto& item : list.items) item->view.reset();
    list.rows.clear();
}

void CMainWnd::KeepUntilProbed(MediaItem* item) {
    removedWhileProbed_.insert(item);
    SetTimer(hWnd_, kFreeRemovedItemsTimer, kFreeRemovedItemsMs, nullptr);
}

void CMainWnd::FreeProbedRemovedItems() {
    for (auto it = removedWhileProbed_.begin(); it != removedWhileProbed_.end();) {
        if (IsProbePending(**it)) {
            ++it;
            continue;
        }
        RemoveItem(*it);
        it = removedWhileProbed_.erase(it);
    }
    if (removedWhileProbed_.empty()) KillTimer(hWnd_, kFreeRemovedItemsTimer);
}

void CMainWnd::OnPresetChosen(const EncParamInfo* preset) {
    if (!preset) return;
    if (cmbConverTo_) cmbConverTo_->SetText(DescribePreset(*preset));
    {
        ItemList& list = GetItemList();
        std::lock_guard<std::mutex> guard(list.lock);
        for (auto& item : list.items) {
            if (ItemRowView* view = RowOf(item.get())) ShowPresetOnRow(*view, *preset, true);
        }
    }
    CopyPreset(currentPreset, *preset);
}
