// The import of dropped or chosen paths into the item list: files become items, folders are
// searched (without following links inside them), and new items reach the main window in
// batches, so that a folder of thousands costs the window a handful of round trips.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ItemList.h"
#include "ProgramThread.h"

// Thread entry; owns the paths. Sends UM_IMPORT_BEGIN, then for each path in order: skips it
// when an item has this path (compared as the file system compares names) or when it does
// not exist (a line in the log says so, as for any folder or name the walk cannot use),
// imports a folder, or adds one item (size read through the extended-length path);
// new items go to the window with kItemsAddedMessage in import order. UM_IMPORT_END follows
// in every case, also when the import ends by an exception.
// A clear of the list after the ticket was taken cancels the import: it adds nothing more,
// sends no more items or texts, leaves the folder walk between two entries and ends with
// UM_IMPORT_END, whose wParam is then 1 (0 for an import that ran to its end).
void ImportPaths(std::vector<std::string> paths, ImportTicket ticket = TakeImportTicket());
// Starts ImportPaths on a program thread with a ticket taken here, on the caller's thread, so
// that a clear after this call cancels it; the caller owns (joins) the thread.
ProgramThread StartImport(std::vector<std::string> paths);

// Called with each path before the import looks at it; tests make it throw.
void SetImportPathHook(std::function<void(const std::string& path)> hook);
