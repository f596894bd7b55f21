// The main window's file list: drops and the add-files dialog start imports, each new item
// gets its row and its probe, probe results fill the rows, and rows are removed again. Items
// are shared (see MediaItem.h): a removed item whose probe still runs lives on until its
// report has been handled, and a report or batch for an item no longer listed changes nothing.
// A row is a count in the list and data in its item: the list has controls only for the rows
// on screen (FileRows shows an item in one), so removing or clearing rows touches no control
// per row.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <type_traits>

#include "AppInfo.h"
#include "Catalog.h"
#include "DropFiles.h"
#include "FileRows.h"
#include "Import.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWnd.h"
#include "MediaProbe.h"
#include "MessageBoxText.h"
#include "PreviewPicture.h"
#include "ProbePool.h"
#include "ShellDialogs.h"
#include "ThumbnailFit.h"
#include "WindowMessages.h"

namespace {

constexpr int kRowHeight = FileRows::kRowHeight;
constexpr UINT kProbeBumpMs = 250;
// While rows arrive and probes report, the window repaints on this clock, not per change.
constexpr UINT kBusyPaintClockMs = 50;
// How long the window builds rows before it lets other messages through.
constexpr auto kRowSlice = std::chrono::milliseconds(8);
constexpr char kImportsCancelled[] = "已取消导入，列表已清空";
}  // namespace

void CMainWnd::OnDropFiles(HDROP drop) {
    std::vector<std::string> paths = TakeDroppedPaths(drop);
    if (!paths.empty()) StartImport(std::move(paths));
}

void CMainWnd::AddFiles() {
    std::vector<std::string> paths;
    bool tooMany = false;
    ChooseFiles(paths, &tooMany);
    if (tooMany) {
        MessageBoxText(hWnd_, "选择的文件太多，请分几次添加。", GetAppInfo().displayName, MB_OK | MB_ICONWARNING);
    }
    // Also with nothing chosen: the import then says that nothing was added.
    StartImport(std::move(paths));
}

void CMainWnd::StartImport(std::vector<std::string> paths) {
    InstallPreviewPreparer();
    auto shared = std::make_shared<std::vector<std::string>>(std::move(paths));
    // Taken here, so that a clear from now on cancels this import too, however late its thread starts.
    const ImportTicket ticket = TakeImportTicket();
    static_assert(std::is_same_v<ImportTicket, decltype(lastImportTicket_)>);
    if (!threads_.Start([shared, ticket] { ImportPaths(std::move(*shared), ticket); }, hWnd_, kReapThreadsMessage)) {
        return;
    }
    lastImportTicket_ = ticket;
}

void CMainWnd::OnImportBegin() {
    ++runningImports_;
    paintManager_.SetPaintClock(kBusyPaintClockMs);
    // 清空 and 移除选中项 stay: clearing is how a mistaken drop is cancelled.
    if (btnAddFile_) btnAddFile_->SetEnabled(false);
    ResetImportCounter();
    ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>("正在加载文件，请稍等……"));
}

void CMainWnd::OnImportEnd() {
    runningImports_ = std::max(0, runningImports_ - 1);
    if (runningImports_ == 0 && btnAddFile_) btnAddFile_->SetEnabled(true);
    // When the latest import was cancelled, so was every other (a clear cancels all before it).
    // Said again at the last end: a text the import sent just before it saw the clear may have
    // come after the clear's.
    if (IsImportCancelled(lastImportTicket_)) {
        if (runningImports_ == 0) ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(kImportsCancelled));
        StopBusyPaintClockWhenIdle();
        return;
    }
    const int imported = ImportCounter();
    if (imported > 0) {
        SetStatusFormatted("共导入 %d 个文件", imported);
    } else {
        ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>("未导入任何文件，请重新选择文件"));
    }
    StopBusyPaintClockWhenIdle();
}

void CMainWnd::StopBusyPaintClockWhenIdle() {
    // The last import's end and the last queued probe's start show at once what is left.
    if (runningImports_ == 0 && pendingRows_.empty() && GetProbePool().Queued() == 0) paintManager_.SetPaintClock(0);
}

FileRows& CMainWnd::Rows() {
    if (!fileRows_) {
        fileRows_ = std::make_unique<FileRows>(paintManager_, hWnd_, kPreviewsFittedMessage);
        if (lstFile_) lstFile_->SetRowSource(fileRows_.get(), kRowHeight);
    }
    return *fileRows_;
}

void CMainWnd::BuildItemRow(MediaItem* item) {
    // An item cleared or removed while its message was on its way gets no row and no probe.
    if (!item || !lstFile_ || !IsListed(item)) return;
    Rows();
    const int index = InsertItemRow(item);
    if (index < 0) return;
    // The list is shown before its first row goes in, so that the row is laid out at once.
    if (!lstFile_->IsVisible()) ShowEmptyGuide(false);
    lstFile_->InsertRows(index, 1);
    StartMediaLoader(item);
    SetTimer(hWnd_, kProbeBumpTimer, kProbeBumpMs, nullptr);
}

void CMainWnd::OnItemsAdded(const std::vector<std::shared_ptr<MediaItem>>* items) {
    if (!items) return;
    pendingRows_.insert(pendingRows_.end(), items->begin(), items->end());
    BuildPendingRows();
}

void CMainWnd::BuildPendingRows() {
    rowSlicePosted_ = false;
    const auto start = std::chrono::steady_clock::now();
    while (!pendingRows_.empty() && std::chrono::steady_clock::now() - start < kRowSlice) {
        const std::shared_ptr<MediaItem> item = std::move(pendingRows_.front());
        pendingRows_.pop_front();
        BuildItemRow(item.get());
    }
    // Posted messages come before paints: the clock's due paint is shown here, between slices.
    paintManager_.PaintIfDue();
    if (pendingRows_.empty()) {
        StopBusyPaintClockWhenIdle();
    } else if (!rowSlicePosted_) {
        rowSlicePosted_ = ::PostMessage(hWnd_, kBuildRowsMessage, 0, 0) != FALSE;
    }
}

void CMainWnd::ShowProbeResult(MediaItem* item) {
    // A removed row's item goes once this report has been handled.
    if (!item || !fileRows_ || !IsListed(item)) return;
    ItemRowState& state = RowStateOf(*item);
    state.probed = true;
    // The worker decoded and fitted the picture; a file without one skips all picture work. The
    // item keeps only its file: the fitted picture goes to the rows' small cache.
    const std::shared_ptr<MediaItemPicture> taken = std::move(item->picture);
    auto* picture = static_cast<PreparedPreview*>(taken.get());
    if (!picture) {
        fileRows_->ItemChanged(*item);
        return;
    }
    if (picture->path != item->thumbPath) {
        // The bitmap copy is shown; both files go with the item.
        item->pictureFiles.push_back(item->thumbPath);
        item->thumbPath = picture->path;
    }
    state.hasPicture = true;
    state.pictureDest = picture->dest;
    fileRows_->KeepPicture(*item, picture->fitted);
}

void CMainWnd::ShowFittedPreviews() {
    if (fileRows_) fileRows_->ShowFitted();
}

void CMainWnd::ShowEmptyGuide(bool empty) {
    if (centerGuide_) centerGuide_->SetVisible(empty);
    if (lstFile_) lstFile_->SetVisible(!empty);
}

void CMainWnd::RemoveSelectedRow() {
    if (!lstFile_) return;
    const int selected = lstFile_->GetCurSel();
    if (selected < 0) return;
    MediaItem* item = nullptr;
    {
        auto list = LockItemList();
        if (static_cast<size_t>(selected) < list->rows.size()) item = list->rows[static_cast<size_t>(selected)];
    }
    if (item) {
        item->view.reset();
        NoteRemoved(item);
        RemoveItem(item);  // the list's reference goes here; a running probe keeps its own
    }
    // Only the row controls showing rows from here on show their new rows.
    lstFile_->RemoveAt(selected);
    if (lstFile_->GetCount() == 0) ShowEmptyGuide(true);
}

namespace {

// Forgets the removed items that have gone: a weak reference to an item made in one block
// with its count keeps that block.
void ForgetReleased(std::vector<std::weak_ptr<MediaItem>>& removed) {
    removed.erase(std::remove_if(removed.begin(), removed.end(),
                                 [](const std::weak_ptr<MediaItem>& held) { return held.expired(); }),
                  removed.end());
    if (removed.empty()) std::vector<std::weak_ptr<MediaItem>>().swap(removed);
}

// What a cleared list lets go of on a thread of its own: its references to the items (which
// delete their picture files as they go; one whose probe runs goes after its report) and the
// list's indexes of them.
struct LeavingItems {
    std::vector<MediaItemRef> items;
    decltype(ItemListState::itemsByPath) itemsByPath;
    decltype(ItemListState::listed) listed;
};

}  // namespace

void CMainWnd::ClearList() {
    // Swapped out: a cleared deque keeps its blocks.
    decltype(pendingRows_)().swap(pendingRows_);
    // Letting go of thousands of items on the window thread (their files, their index entries)
    // would hold the window for seconds: the list's containers leave whole, and what they held
    // goes on a thread of its own. The queued probes are dropped first, so that only the few
    // running ones still hold items; those let theirs go after their report.
    // The running imports are cancelled in the same hold of the lock: nothing they find from
    // here on is listed, and they end at their next look.
    auto leaving = std::make_shared<LeavingItems>();
    {
        auto list = LockItemList();
        CancelImports(*list);
        DropAllQueuedProbes();
        ForgetReleased(removedWhileProbed_);
        for (const MediaItemRef& item : list->items) {
            if (IsProbePending(*item)) removedWhileProbed_.push_back(item);
        }
        leaving->items.swap(list->items);
        leaving->itemsByPath.swap(list->itemsByPath);
        leaving->listed.swap(list->listed);
    }
    ClearItems();
    if (lstFile_) lstFile_->RemoveAll();
    if (fileRows_) fileRows_->ForgetPictures();
    ShowEmptyGuide(true);
    if (runningImports_ > 0) ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(kImportsCancelled));
    if (leaving->items.empty()) return;
    if (!itemReleases_.Start([leaving] { *leaving = LeavingItems(); }, hWnd_, kReapThreadsMessage)) {
        *leaving = LeavingItems();
    }
}

void CMainWnd::DetachAllRows() {
    auto list = LockItemList();
    for (auto& item : list->items) item->view.reset();
}

void CMainWnd::NoteRemoved(MediaItem* item) {
    ForgetReleased(removedWhileProbed_);
    if (IsProbePending(*item)) removedWhileProbed_.push_back(item->shared_from_this());
}

size_t CMainWnd::RemovedItemsWaiting() const {
    return static_cast<size_t>(std::count_if(removedWhileProbed_.begin(), removedWhileProbed_.end(),
                                             [](const std::weak_ptr<MediaItem>& held) { return !held.expired(); }));
}

void CMainWnd::BumpProbesOnScreen() {
    ProbePool& pool = GetProbePool();
    if (pool.Queued() == 0 || !lstFile_ || !lstFile_->IsVisible()) {
        KillTimer(hWnd_, kProbeBumpTimer);
        StopBusyPaintClockWhenIdle();
        return;
    }
    const RECT& box = lstFile_->GetPos();
    const int first = std::max(0, static_cast<int>(lstFile_->GetScrollPos().cy) / kRowHeight);
    const int last = first + (box.bottom - box.top) / kRowHeight + 1;
    std::vector<const MediaItem*> onScreen;
    {
        auto list = LockItemList();
        for (int row = first; row <= last && row < static_cast<int>(list->rows.size()); ++row) {
            if (list->rows[row]) onScreen.push_back(list->rows[row]);
        }
    }
    pool.Bump(onScreen);
}

void CMainWnd::OnPresetChosen(const EncParamInfo* preset) {
    if (!preset) return;
    if (cmbConverTo_) cmbConverTo_->SetText(DescribePreset(*preset));
    CopyPreset(currentPreset, *preset);
    // The rows read the preset when they show an item: only those on screen show it again.
    if (lstFile_) lstFile_->RefreshRows();
}
