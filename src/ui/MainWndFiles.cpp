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

#include "AppConfig.h"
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
#include "MyPresetDesk.h"
#include "PreviewPicture.h"
#include "ProbePool.h"
#include "ProcessRunner.h"
#include "SavedListKeeper.h"
#include "ShellDialogs.h"
#include "ThumbnailFit.h"
#include "WindowMessages.h"
#include "WindowTimers.h"

namespace {

constexpr UINT kProbeBumpMs = 250;
// While rows arrive and probes report, the window repaints on this clock, not per change.
constexpr UINT kBusyPaintClockMs = 50;
// How long the window builds rows before it lets other messages through.
constexpr auto kRowSlice = std::chrono::milliseconds(8);
// Rows are added this many at a time between looks at the slice's clock.
constexpr size_t kRowChunk = 64;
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
    batch_.StartImport(std::move(paths));
}

void CMainWnd::ImportsRunning(bool running) {
    // 清空 and 移除选中项 stay: clearing is how a mistaken drop is cancelled.
    if (btnAddFile_) btnAddFile_->SetEnabled(!running);
    if (running) {
        paintManager_.SetPaintClock(kBusyPaintClockMs);
    } else {
        StopBusyPaintClockWhenIdle();
    }
}

void CMainWnd::StopBusyPaintClockWhenIdle() {
    // The last import's end and the last queued probe's start show at once what is left.
    if (batch_.RunningImports() == 0 && pendingRows_.empty() && GetProbePool().Queued() == 0) {
        paintManager_.SetPaintClock(0);
    }
}

FileRows& CMainWnd::Rows() {
    if (!fileRows_) {
        fileRows_ = std::make_unique<FileRows>(paintManager_, hWnd_, kPreviewsFittedMessage);
        fileRows_->SetForm(GetAppConfig()->compactrows ? RowForm::kCompact : RowForm::kFull);
        if (lstFile_) lstFile_->SetRowSource(fileRows_.get(), RowHeightOf(fileRows_->Form()));
    }
    return *fileRows_;
}

void CMainWnd::BuildItemRow(MediaItem* item) {
    // An item cleared or removed while its message was on its way may be gone: it is not touched.
    if (!item || !IsListed(item)) return;
    const std::shared_ptr<MediaItem> held = item->shared_from_this();
    AddItemRows(&held, 1);
}

void CMainWnd::AddItemRows(const std::shared_ptr<MediaItem>* items, size_t count) {
    if (!lstFile_ || count == 0) return;
    Rows();
    // The list is shown before its first row goes in, so that the row is laid out at once.
    if (!lstFile_->IsVisible()) ShowEmptyGuide(false);
    // New rows go at the end of the model one after the other: the list is told of each run of
    // them once, so that its row controls are bound and its layout queued once per run. An item
    // cleared or removed while its message was on its way gets no row and no probe.
    int first = -1, run = 0;
    std::vector<std::shared_ptr<MediaItem>> probes;
    probes.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const int index = batch_.AddRow(items[i].get(), false);
        if (index < 0) continue;
        probes.push_back(items[i]);
        if (run > 0 && index != first + run) {
            lstFile_->InsertRows(first, run);
            run = 0;
        }
        if (run == 0) first = index;
        ++run;
    }
    if (run > 0) lstFile_->InsertRows(first, run);
    // Queued together: one hold of the pool's lock for the lot.
    if (!probes.empty()) GetProbePool().Queue(probes.data(), probes.size(), GetFfmpegPath());
    if (lstFile_->GetCount() == 0) {
        ShowEmptyGuide(true);
        return;
    }
    if (!probeBumpTimerOn_) probeBumpTimerOn_ = SetTimer(hWnd_, kProbeBumpTimer, kProbeBumpMs, nullptr) != 0;
}

void CMainWnd::OnItemsAdded(const std::vector<std::shared_ptr<MediaItem>>* items) {
    if (!items) return;
    pendingRows_.insert(pendingRows_.end(), items->begin(), items->end());
    // The rows are built in a message of their own: the import thread that sent the batch walks
    // on meanwhile instead of waiting for the rows and the paint that shows them.
    if (!rowSlicePosted_) rowSlicePosted_ = ::PostMessage(hWnd_, kBuildRowsMessage, 0, 0) != FALSE;
    if (!rowSlicePosted_) BuildPendingRows();
}

void CMainWnd::BuildPendingRows() {
    rowSlicePosted_ = false;
    // The slice's probes wake the pool once, at its end.
    const ProbePool::WakeOnce wakeOnce(GetProbePool());
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<MediaItem>> chunk;
    chunk.reserve(kRowChunk);
    while (!pendingRows_.empty() && std::chrono::steady_clock::now() - start < kRowSlice) {
        while (chunk.size() < kRowChunk && !pendingRows_.empty()) {
            chunk.push_back(std::move(pendingRows_.front()));
            pendingRows_.pop_front();
        }
        AddItemRows(chunk.data(), chunk.size());
        chunk.clear();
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

LRESULT CMainWnd::ShowProbeResults(const std::vector<std::shared_ptr<MediaItem>>* items) {
    if (items) {
        for (const std::shared_ptr<MediaItem>& item : *items) ShowProbeResult(item.get());
    }
    return 1;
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
    const std::vector<int> selected = lstFile_->GetSelectedItems();
    if (selected.empty()) return;
    // Every row at once, with no run and no import under way, is what 清空 does, and as fast.
    if (static_cast<int>(selected.size()) == lstFile_->GetCount() && !batch_.Summary().Active() &&
        batch_.RunningImports() == 0) {
        ClearList();
        return;
    }
    // From the last row up, so that the indexes still to go stay right. A row a worker has
    // claimed is being converted and stays.
    std::vector<std::pair<int, MediaItem*>> leaving;
    {
        auto list = LockItemList();
        for (auto at = selected.rbegin(); at != selected.rend(); ++at) {
            if (static_cast<size_t>(*at) >= list->rows.size()) continue;
            MediaItem* item = list->rows[static_cast<size_t>(*at)];
            if (item && item->queueState == QueueState::kClaimed) continue;
            leaving.emplace_back(*at, item);
        }
    }
    for (const auto& [index, item] : leaving) {
        if (item) {
            item->view.reset();
            NoteRemoved(item);
            RemoveItem(item);  // the list's reference goes here; a running probe keeps its own
        }
        // Only the row controls showing rows from here on show their new rows.
        lstFile_->RemoveAt(index);
    }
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
    if (batch_.RunningImports() > 0) ShowStatus(kImportsCancelled);
    if (leaving->items.empty()) return;
    // The freed blocks' pages are handed back once they are free, or the process keeps them.
    if (!itemReleases_.Start(
            [leaving] {
                *leaving = LeavingItems();
                ReturnFreeHeapPages();
            },
            hWnd_, kReapThreadsMessage)) {
        *leaving = LeavingItems();
        ReturnFreeHeapPages();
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
        probeBumpTimerOn_ = false;
        StopBusyPaintClockWhenIdle();
        return;
    }
    const RECT& box = lstFile_->GetPos();
    // In pixels: the rows' height at the window's DPI, in the form they have now.
    const int rowHeight = std::max(1, lstFile_->GetList()->GetRowHeight());
    const int first = std::max(0, static_cast<int>(lstFile_->GetScrollPos().cy) / rowHeight);
    const int last = first + (box.bottom - box.top) / rowHeight + 1;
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
    // One of the person's own presets, while one is chosen, stands in for the catalogue's.
    const CustomPreset* mine = PresetDesk().InPlaceOf(*preset);
    const EncParamInfo record = mine ? CustomPresetRecord(*mine) : *preset;
    if (cmbConverTo_) cmbConverTo_->SetText(mine ? DescribeMyPreset(*mine) : DescribePreset(*preset));
    batch_.ChoosePreset(record, mine);
    if (savedList_) savedList_->ChoosePreset(*preset);
    // The rows read the preset when they show an item: only those on screen show it again.
    if (lstFile_) lstFile_->RefreshRows();
}
