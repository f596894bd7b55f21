// The import of dropped or chosen paths into the item list: files become items,
// folders are searched recursively, and every new item is reported to the main window.
#pragma once
#include <string>
#include <thread>
#include <vector>

// Thread entry; owns the paths. Sends UM_IMPORT_BEGIN, then for each path in order: skips it
// when an item has exactly this filePath or when it does not exist, imports a folder
// recursively, or adds one item (size read through the extended-length path) with
// UM_ITEM_ADDED; ends with UM_IMPORT_END.
void ImportPaths(std::vector<std::string> paths);
// Adds every file under folder whose name has a ".", at any depth, without duplicate check,
// each with UM_ITEM_ADDED and the status text "已找到 %d 个文件" (wParam 1).
void ImportFolder(const std::string& folder);
// Starts ImportPaths on a thread of its own; the caller owns (joins) it.
std::thread StartImport(std::vector<std::string> paths);
