// The item list; see ItemList.h.
#include "ItemList.h"

#include <algorithm>
#include <unordered_set>

#include "PathText.h"

ItemList& GetItemList() {
    // Never destroyed: at exit, loaders and conversions still running are not waited for.
    static ItemList* const list = new ItemList;
    return *list;
}

namespace {

bool HasItemWithPathLocked(const ItemList& list, const std::string& path) {
    return std::any_of(list.items.begin(), list.items.end(),
                       [&](const std::unique_ptr<MediaItem>& item) { return item->filePath == path; });
}

MediaItem* AppendLocked(ItemList& list, std::unique_ptr<MediaItem> item) {
    MediaItem* added = item.get();
    list.items.push_back(std::move(item));
    ++list.importCounter;
    return added;
}

}  // namespace

bool HasItemWithPath(const std::string& path) {
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    return HasItemWithPathLocked(list, path);
}

MediaItem* AppendItemUnlessPresent(std::unique_ptr<MediaItem> item) {
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    if (HasItemWithPathLocked(list, item->filePath)) return nullptr;
    return AppendLocked(list, std::move(item));
}

MediaItem* AppendItem(std::unique_ptr<MediaItem> item) {
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    return AppendLocked(list, std::move(item));
}

int InsertItemRow(MediaItem* item) {
    item->srcType = UpperAscii(GetFileExt(item->fileName));
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.rows.push_back(item);
    return static_cast<int>(list.rows.size()) - 1;
}

bool RemoveItem(MediaItem* item) {
    if (!item || IsProbePending(*item)) return false;
    ItemList& list = GetItemList();
    std::unique_ptr<MediaItem> removed;
    {
        std::lock_guard<std::mutex> guard(list.lock);
        list.rows.erase(std::remove(list.rows.begin(), list.rows.end(), item), list.rows.end());
        auto found = std::find_if(list.items.begin(), list.items.end(),
                                  [&](const std::unique_ptr<MediaItem>& owned) { return owned.get() == item; });
        if (found == list.items.end()) return false;
        removed = std::move(*found);
        list.items.erase(found);
    }
    return true;  // destroyed here, outside the lock: it deletes files
}

size_t ClearItems() {
    ItemList& list = GetItemList();
    std::vector<std::unique_ptr<MediaItem>> removed;
    size_t kept = 0;
    {
        std::lock_guard<std::mutex> guard(list.lock);
        std::vector<std::unique_ptr<MediaItem>> staying;
        for (auto& item : list.items) {
            (IsProbePending(*item) ? staying : removed).push_back(std::move(item));
        }
        list.items = std::move(staying);
        kept = list.items.size();
        std::unordered_set<const MediaItem*> left;
        for (const auto& item : list.items) left.insert(item.get());
        list.rows.erase(std::remove_if(list.rows.begin(), list.rows.end(),
                                       [&](MediaItem* row) { return row && !left.count(row); }),
                        list.rows.end());
    }
    return kept;
}

void ResetNextRow() { GetItemList().nextRow.store(0); }

void ResetImportCounter() {
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.importCounter = 0;
}

int ImportCounter() {
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.importCounter;
}

bool ClaimNextRow(MediaItem** item, int* rowIndex) {
    ItemList& list = GetItemList();
    std::lock_guard<std::mutex> guard(list.lock);
    int count = static_cast<int>(list.rows.size());
    int next = list.nextRow.load();
    if (next >= count) return false;
    list.nextRow.fetch_add(1);
    *item = list.rows[next];
    if (rowIndex) *rowIndex = next;
    return true;
}
