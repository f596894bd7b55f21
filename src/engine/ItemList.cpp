// The item list; see ItemList.h.
#include "ItemList.h"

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

MediaItemRef Append(MediaItemRef item, bool skipIfPresent, std::wstring key, ImportTicket ticket) {
    auto list = LockItemList();
    if (IsImportCancelled(ticket)) return nullptr;
    auto filed = list->itemsByPath.try_emplace(std::move(key), 0).first;
    if (skipIfPresent && filed->second > 0) return nullptr;
    ++filed->second;
    list->listed.emplace(item.get(), &filed->first);
    list->items.push_back(item);
    ++list->importCounter;
    return item;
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
    return static_cast<int>(list->rows.size()) - 1;
}

MediaItemRef RemoveItem(MediaItem* item) {
    if (!item) return nullptr;
    MediaItemRef removed;
    {
        auto list = LockItemList();
        list->rows.erase(std::remove(list->rows.begin(), list->rows.end(), item), list->rows.end());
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
    {
        auto list = LockItemList();
        CancelImports(*list);
        removed.swap(list->items);
        rows.swap(list->rows);
        itemsByPath.swap(list->itemsByPath);
        listed.swap(list->listed);
        DropAllQueuedProbes();
    }
    return removed.size();  // the items go here, outside the lock: they delete their pictures
}

void ResetNextRow() { LockItemList()->nextRow.store(0); }

void ResetImportCounter() { LockItemList()->importCounter = 0; }

int ImportCounter() { return LockItemList()->importCounter; }

bool ClaimNextRow(MediaItemRef* item, int* rowIndex) {
    auto list = LockItemList();
    const int count = static_cast<int>(list->rows.size());
    const int next = list->nextRow.load();
    if (next >= count) return false;
    list->nextRow.fetch_add(1);
    MediaItem* row = list->rows[next];
    *item = row ? row->shared_from_this() : nullptr;
    if (rowIndex) *rowIndex = next;
    return true;
}

bool ClaimNextRow(MediaItem** item, int* rowIndex) {
    // The worker's hold on the item it converts: released by its next claim or when it ends.
    thread_local MediaItemRef claimed;
    claimed.reset();
    const bool got = ClaimNextRow(&claimed, rowIndex);
    *item = claimed.get();
    return got;
}
