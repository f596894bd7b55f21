// The program's item list and the model of lstFile's rows: the items in the order
// they were added (owned), the rows in list order (each row's tag, non-owning), the window's
// import counter and the next-row counter of a run, all guarded by the item list lock.
//
// Threads: the import thread appends items; the window thread inserts and removes rows and
// items (it mirrors lstFile here, under the lock, whenever it changes the control); the
// conversion workers claim rows. Nobody holds the lock across a window message.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MediaItem.h"

struct ItemList {
    std::mutex lock;                                // the item list lock
    std::vector<std::unique_ptr<MediaItem>> items;  // owned, in the order added
    std::vector<MediaItem*> rows;                   // lstFile's rows in order; an item without a row is not converted
    int importCounter = 0;                          // items added since the window's last UM_IMPORT_BEGIN
    std::atomic<int> nextRow{0};                    // next row a worker takes; reset by the window on a run's begin
};

ItemList& GetItemList();

// Import thread. Appends the item unless an item with exactly the same filePath (byte for
// byte) is there already, counting it in importCounter; returns the appended item, or null.
MediaItem* AppendItemUnlessPresent(std::unique_ptr<MediaItem> item);
// Import thread (folder contents are not compared): appends and counts the item.
MediaItem* AppendItem(std::unique_ptr<MediaItem> item);
bool HasItemWithPath(const std::string& path);

// Window thread, the engine's side of BuildItemRow: sets srcType and appends the item's row at
// the end of the rows. Returns the row index.
int InsertItemRow(MediaItem* item);
// Window thread: removes the item's row and the item and destroys it. Refused (false) while
// its media loader has not delivered UM_ITEM_PROBED.
bool RemoveItem(MediaItem* item);
// Window thread: removes and destroys every item whose probe is not pending; returns how many
// stay because their loaders still run.
size_t ClearItems();

// Window thread, on the run's UM_CONVERT_BEGIN (-1).
void ResetNextRow();
// Window thread, on UM_IMPORT_BEGIN.
void ResetImportCounter();
int ImportCounter();

// Conversion worker: claims the next row under the lock. False when the counter is not below
// the number of rows (the counter is then left as it is). item may be null for a row without one.
bool ClaimNextRow(MediaItem** item, int* rowIndex = nullptr);
