// The item list; see ItemList.h.
#include "ItemList.h"

#include <windows.h>

#include <algorithm>

#include "PathText.h"
#include "ProbePool.h"

Guarded<ItemListState>& ItemListStore() {
    // Never destroyed: at exit, probes and conversions still running are not waited for.
    static Guarded<ItemListState>* const store = new Guarded<ItemListState>();
    return *store;
}

namespace {

// How many times the list has been cleared; written with the list lock held, read without it.
std::atomic<ImportTicket> g_clears{0};

// Takes the item out of listed and its key's count down.
void Unlist(ItemListState& list, const MediaItem* item) {
    auto listed = list.listed.find(item);
    if (listed == list.listed.end()) return;
    auto found = list.itemsByPath.find(*listed->second);
    list.listed.erase(listed);
    if (found != list.itemsByPath.end() && --found->second <= 0) list.itemsByPath.erase(found);
}

// What the saved list holds of the item's row changed: counted, and the row stamped with the count.
void NoteRowChange(ItemListState& list, MediaItem& item) { item.rowChange = ++list.changes; }

// With the list locked, for an import that is not cancelled.
MediaItemRef AppendLocked(ItemListState& list, MediaItemRef item, bool skipIfPresent, std::wstring key) {
    auto filed = list.itemsByPath.try_emplace(std::move(key), 0).first;
    if (skipIfPresent && filed->second > 0) return nullptr;
    ++filed->second;
    list.listed.emplace(item.get(), &filed->first);
    list.items.push_back(item);
    ++list.importCounter;
    return item;
}

MediaItemRef Append(MediaItemRef item, bool skipIfPresent, std::wstring key, ImportTicket ticket) {
    auto list = LockItemList();
    if (IsImportCancelled(ticket)) return nullptr;
    return AppendLocked(*list, std::move(item), skipIfPresent, std::move(key));
}

}  // namespace

ImportTicket TakeImportTicket() { return g_clears.load(); }

bool IsImportCancelled(ImportTicket ticket) { return ticket != kUncancelledImport && ticket != g_clears.load(); }

void CancelImports(ItemListState& list) {
    g_clears.fetch_add(1);
    list.importCounter = 0;
}

MediaItemRef AppendItem(MediaItemRef item, bool skipIfPresent, ImportTicket ticket) {
    if (!item) return nullptr;
    std::wstring key = ItemPathKey(item->filePath);  // outside the lock: it asks the system for the full path
    return Append(std::move(item), skipIfPresent, std::move(key), ticket);
}

MediaItemRef AppendFoundItem(MediaItemRef item, std::wstring key, ImportTicket ticket) {
    return item ? Append(std::move(item), false, std::move(key), ticket) : nullptr;
}

std::vector<MediaItemRef> AppendFoundItems(std::vector<FoundItem>& found, ImportTicket ticket) {
    std::vector<MediaItemRef> appended;
    appended.reserve(found.size());
    auto list = LockItemList();
    if (IsImportCancelled(ticket)) return appended;
    list->items.reserve(list->items.size() + found.size());
    for (FoundItem& each : found) {
        if (each.item) appended.push_back(AppendLocked(*list, std::move(each.item), false, std::move(each.key)));
    }
    return appended;
}

MediaItem* AppendItem(std::unique_ptr<MediaItem> item) {
    return AppendItem(MediaItemRef(std::move(item)), false).get();
}

bool HasItemWithPath(const std::string& path) {
    std::wstring key = ItemPathKey(path);
    auto list = LockItemList();
    return list->itemsByPath.count(key) > 0;
}

bool IsListed(const MediaItem* item) { return item && LockItemList()->listed.count(item) > 0; }

size_t ItemCount() { return LockItemList()->items.size(); }

int InsertItemRow(MediaItem* item) {
    if (!item) return -1;
    item->srcType = UpperAscii(GetFileExt(item->fileName));
    auto list = LockItemList();
    if (!list->listed.count(item)) return -1;
    list->rows.push_back(item);
    NoteRowChange(*list, *item);
    return static_cast<int>(list->rows.size()) - 1;
}

MediaItemRef RemoveItem(MediaItem* item) {
    if (!item) return nullptr;
    MediaItemRef removed;
    {
        auto list = LockItemList();
        auto row = std::find(list->rows.begin(), list->rows.end(), item);
        if (row != list->rows.end()) {
            // A row before the counter leaves: the counter keeps pointing at the same next row.
            if (row - list->rows.begin() < list->nextRow.load()) list->nextRow.fetch_sub(1);
            list->rows.erase(row);
            ++list->changes;
        }
        list->madeOutputs.erase(item);
        auto found = std::find_if(list->items.begin(), list->items.end(),
                                  [&](const MediaItemRef& listed) { return listed.get() == item; });
        if (found == list->items.end()) return nullptr;
        removed = std::move(*found);
        list->items.erase(found);
        Unlist(*list, item);
        // Under the list lock, so that no probe of an item that is no longer listed can start.
        DropQueuedProbe(item);
    }
    return removed;
}

size_t ClearItems() {
    // Swapped out rather than cleared: a cleared container keeps what it had grown to (half a
    // million rows leave megabytes of vector and hash buckets behind).
    std::vector<MediaItemRef> removed;
    decltype(ItemListState::rows) rows;
    decltype(ItemListState::itemsByPath) itemsByPath;
    decltype(ItemListState::listed) listed;
    decltype(ItemListState::madeOutputs) madeOutputs;
    {
        auto list = LockItemList();
        CancelImports(*list);
        removed.swap(list->items);
        rows.swap(list->rows);
        itemsByPath.swap(list->itemsByPath);
        listed.swap(list->listed);
        madeOutputs.swap(list->madeOutputs);
        ++list->changes;
        DropAllQueuedProbes();
    }
    const size_t count = removed.size();
    // Outside the lock: the items delete their pictures as they go.
    removed = {};
    rows = {};
    itemsByPath = {};
    listed = {};
    madeOutputs = {};
    // Only when the items were the list's to free: a window that hands them to a thread of its
    // own to let go of calls this there, once they are gone.
    if (count > 0) ReturnFreeHeapPages();
    return count;
}

void ReturnFreeHeapPages() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const uintptr_t page = system.dwPageSize ? system.dwPageSize : 4096;
    // A free block's first and last bytes are the heap's own (its header, its links, the
    // pointer back to its start): only the pages between are given back.
    const uintptr_t margin = 256;
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 8);
    heaps.resize(std::min<size_t>(heaps.size(), GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data())));
    for (HANDLE heap : heaps) {
        // Held while walking: nobody takes a block from the free ones meanwhile.
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & (PROCESS_HEAP_ENTRY_BUSY | PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE))
                continue;
            const uintptr_t start = reinterpret_cast<uintptr_t>(entry.lpData);
            if (entry.cbData < 4 * page) continue;
            const uintptr_t begin = (start + margin + page - 1) & ~(page - 1);
            const uintptr_t end = (start + entry.cbData - margin) & ~(page - 1);
            if (end > begin) VirtualAlloc(reinterpret_cast<void*>(begin), end - begin, MEM_RESET, PAGE_READWRITE);
        }
        HeapUnlock(heap);
    }
}

void ResetNextRow() {
    auto list = LockItemList();
    list->nextRow.store(0);
    // What failed or was stopped last time is tried again by this run.
    for (MediaItem* row : list->rows) {
        if (row && row->queueState == QueueState::kPassed) {
            row->queueState = QueueState::kWaiting;
            NoteRowChange(*list, *row);
        }
    }
}

void ResetImportCounter() { LockItemList()->importCounter = 0; }

int ImportCounter() { return LockItemList()->importCounter; }

bool ClaimNextRow(MediaItemRef* item, int* rowIndex) {
    auto list = LockItemList();
    const int count = static_cast<int>(list->rows.size());
    int next = list->nextRow.load();
    while (next < count && (!list->rows[next] || list->rows[next]->queueState != QueueState::kWaiting)) ++next;
    list->nextRow.store(next < count ? next + 1 : count);
    if (next >= count) return false;
    MediaItem* row = list->rows[next];
    row->queueState = QueueState::kClaimed;
    list->madeOutputs.erase(row);  // this conversion makes its own
    NoteRowChange(*list, *row);
    *item = row->shared_from_this();
    if (rowIndex) *rowIndex = next;
    return true;
}

void FinishClaim(MediaItem* item, bool whole) {
    if (!item) return;
    auto list = LockItemList();
    item->queueState = whole ? QueueState::kDone : QueueState::kPassed;
    NoteRowChange(*list, *item);
}

int RequeueItems(const std::vector<MediaItem*>& items) {
    auto list = LockItemList();
    int requeued = 0;
    for (MediaItem* item : items) {
        if (!item || item->queueState == QueueState::kClaimed || !list->listed.count(item)) continue;
        item->queueState = QueueState::kWaiting;
        NoteRowChange(*list, *item);
        ++requeued;
    }
    if (requeued == 0) return 0;
    // A run still claiming goes back to the first of them; rows in between are passed over.
    const int next = list->nextRow.load();
    for (int row = 0; row < next && row < static_cast<int>(list->rows.size()); ++row) {
        const MediaItem* at = list->rows[row];
        if (at && at->queueState == QueueState::kWaiting) {
            list->nextRow.store(row);
            break;
        }
    }
    return requeued;
}

int WaitingRowCount() {
    auto list = LockItemList();
    return static_cast<int>(std::count_if(list->rows.begin(), list->rows.end(), [](const MediaItem* row) {
        return row && (row->queueState == QueueState::kWaiting || row->queueState == QueueState::kPassed);
    }));
}

void NoteMadeOutput(const MediaItem* item, MadeOutput output) {
    if (!item) return;
    auto list = LockItemList();
    if (!list->listed.count(item)) return;
    list->madeOutputs[item] = std::move(output);
    // A listed item is the list's own, held as non-const: only its stamp is written.
    NoteRowChange(*list, *const_cast<MediaItem*>(item));
}

const MadeOutput* FindMadeOutput(const ItemListState& list, const MediaItem* item) {
    auto found = list.madeOutputs.find(item);
    return found == list.madeOutputs.end() ? nullptr : &found->second;
}

