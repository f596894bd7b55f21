// The program's item list and the model of lstFile's rows: the items in the order they were
// added, the rows in list order, an index of the items' paths, the window's import counter and
// the next-row counter of a run. All of it sits behind the item list lock (LockItemList).
// Clearing the list also cancels the imports that run: see TakeImportTicket.
//
// The list holds a reference to each item (see MediaItem.h); removing an item drops that
// reference and its queued probe, while a message, probe or conversion that holds the item
// keeps it alive until it lets go. Threads: the import thread appends items; the window thread
// inserts and removes rows and items (it mirrors lstFile here whenever it changes the control);
// conversion workers claim rows. Nobody holds the lock across a window message.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Guarded.h"
#include "MediaItem.h"
#include "OutputReservation.h"

// An output file a conversion made: its path, and the volume and file index it had when it
// was made, which tell later whether the file at that path is still that one.
struct MadeOutput {
    std::string path;
    FileIdentity identity;
};

struct ItemListState {
    std::vector<MediaItemRef> items;  // in the order added
    std::vector<MediaItem*> rows;     // lstFile's rows in order; each one's item is in items (or null)
    std::unordered_map<std::wstring, int> itemsByPath;  // ItemPathKey of filePath -> how many items have it
    // The items of items, for a quick "still listed?", each with its key in itemsByPath (a map
    // keeps its keys in place as long as they are in it).
    std::unordered_map<const MediaItem*, const std::wstring*> listed;
    int importCounter = 0;        // items added since the window's last UM_IMPORT_BEGIN
    std::atomic<int> nextRow{0};  // next row a worker takes; reset by the window on a run's begin
    // Counts every change of what the saved list holds (rows added, removed or cleared, a row's
    // state, a made output): the saver compares it with the count it saved last. A row's own
    // last change is stamped on its item (MediaItem::rowChange).
    uint64_t changes = 0;
    // The output each item's last conversion made, as its worker noted it (NoteMadeOutput).
    std::unordered_map<const MediaItem*, MadeOutput> madeOutputs;
};

Guarded<ItemListState>& ItemListStore();
inline Guarded<ItemListState>::Access LockItemList() { return ItemListStore().Lock(); }

// An import's ticket: how many times the list had been cleared when the import was asked for.
// A clear cancels every import asked for before it: from then on such an import appends
// nothing (the check is made in the same hold of the lock as the append, so nothing it finds
// can slip in after the clear) and stops at its next look at IsImportCancelled.
using ImportTicket = uint64_t;
// A ticket that no clear cancels (imports outside the window's).
inline constexpr ImportTicket kUncancelledImport = ~ImportTicket(0);
// Any thread; the window takes it when it starts an import, before any later clear.
ImportTicket TakeImportTicket();
// Any thread, without the lock: cheap enough for a walk to ask between entries.
bool IsImportCancelled(ImportTicket ticket);
// Window thread, with the list locked: cancels every import asked for until now.
void CancelImports(ItemListState& list);

// Import thread. Appends the item unless skipIfPresent and an item with the same path (compared
// as the file system compares names) is there already, or the ticket's import is cancelled;
// counts it in importCounter. Returns the item, or null when it was skipped.
MediaItemRef AppendItem(MediaItemRef item, bool skipIfPresent, ImportTicket ticket = kUncancelledImport);
// Import thread, for a file the folder walk found: appends and counts the item without a
// duplicate check, filed under key (ItemPathKey of its folder's key and its name). Returns it,
// or null when the ticket's import is cancelled.
MediaItemRef AppendFoundItem(MediaItemRef item, std::wstring key, ImportTicket ticket = kUncancelledImport);
// A file the folder walk found, with its key as AppendFoundItem takes it.
struct FoundItem {
    MediaItemRef item;
    std::wstring key;
};
// Import thread: AppendFoundItem for each of found, in order, in one hold of the lock (the walk
// finds thousands of files, and the window takes the same lock to build their rows). Returns
// the items appended: all of them, or none when the ticket's import is cancelled.
std::vector<MediaItemRef> AppendFoundItems(std::vector<FoundItem>& found, ImportTicket ticket = kUncancelledImport);
// Appends and counts the item; returns it (the list keeps it).
MediaItem* AppendItem(std::unique_ptr<MediaItem> item);
bool HasItemWithPath(const std::string& path);
// Whether the list still holds the item (the window asks before it builds a row).
bool IsListed(const MediaItem* item);
size_t ItemCount();

// Window thread, the engine's side of BuildItemRow: sets srcType and appends the item's row at
// the end of the rows. Returns the row index, or -1 when the item is no longer listed.
int InsertItemRow(MediaItem* item);
// Window thread: takes the item and its row out of the list and drops its queued probe. The
// returned reference is the list's: the item goes when the caller and every other holder let go.
MediaItemRef RemoveItem(MediaItem* item);
// Window thread: empties the list and the rows, gives their memory back (ReturnFreeHeapPages
// once the items it held are gone), drops every queued probe and cancels the running imports.
// Returns how many items were listed.
size_t ClearItems();

// Any thread, once a cleared list's items are let go of: the pages that lie wholly inside the
// heaps' free blocks are given back to the system. Wine's heap keeps the pages of a freed
// block resident and counted as the process's own until it reuses them, wherever a block
// still in use keeps the rest of its region; after half a million rows that is hundreds of
// megabytes. The pages come back as zero pages when the heap uses them again.
void ReturnFreeHeapPages();

// Window thread, on the run's UM_CONVERT_BEGIN (-1): the counter to the first row, and the rows
// the last run left (failed, stopped) wait again.
void ResetNextRow();
// Window thread, on UM_IMPORT_BEGIN.
void ResetImportCounter();
int ImportCounter();

// Conversion worker: claims the next waiting row under the lock, passing over rows that are
// converted, claimed or without an item. False when no waiting row is left at or after the
// counter (the counter is then left at the number of rows).
bool ClaimNextRow(MediaItemRef* item, int* rowIndex = nullptr);
// Conversion worker, after converting a claimed item: a whole output makes it done; anything
// else (failed, stopped) leaves it for the next run.
void FinishClaim(MediaItem* item, bool whole);
// Window thread: the items wait to be converted again (converted, failed or stopped ones; one
// that is being converted is left alone). A run that is still claiming takes them too. Returns
// how many were put back.
int RequeueItems(const std::vector<MediaItem*>& items);
// Window thread: how many rows a run would convert (waiting, or left by the last run).
int WaitingRowCount();
// Conversion worker, once the item's output name is reserved (and the window, for a row it
// brings back): the output this item's conversion makes. Kept until the item is claimed again
// or leaves the list.
void NoteMadeOutput(const MediaItem* item, MadeOutput output);
// With the list locked: the item's noted output, or null.
const MadeOutput* FindMadeOutput(const ItemListState& list, const MediaItem* item);

