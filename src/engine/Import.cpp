// The import thread; see Import.h.
#include "Import.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "FileSystem.h"
#include "ItemList.h"
#include "MainWindowLink.h"
#include "PathText.h"
#include "TextCodec.h"
#include "WindowMessages.h"

namespace {

// Owns one search handle of FindFirstFileExW.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (Valid()) FindClose(handle_);
    }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

void ReportAdded(MediaItem* item) { SendToMainWindow(UM_ITEM_ADDED, 0, reinterpret_cast<LPARAM>(item)); }

}  // namespace

void ImportFolder(const std::string& folder) {
    if (!IsExistingFolder(folder)) return;
    const std::string base = AddTrailingBackslash(folder);
    int found = 0;
    WIN32_FIND_DATAW entry;
    FindHandle search(FindFirstFileExW((ExtendedLengthPath(base) + L"*.*").c_str(), FindExInfoBasic, &entry,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search.Valid()) return;
    do {
        if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
        std::string name = WideToAnsi(entry.cFileName);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ImportFolder(base + name);
            continue;
        }
        if (LastCharIndex(name, '.') == std::string::npos) continue;
        auto item = std::make_unique<MediaItem>();
        item->fileSize = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        item->fileName = name;
        item->filePath = base + name;
        ReportAdded(AppendItem(std::move(item)));
        char status[64] = {};
        std::snprintf(status, sizeof(status), "已找到 %d 个文件", ++found);
        SendToMainWindow(UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(status));
    } while (FindNextFileW(search.Get(), &entry));
}

void ImportPaths(std::vector<std::string> paths) {
    SendToMainWindow(UM_IMPORT_BEGIN, 0, 0);
    for (const std::string& path : paths) {
        if (HasItemWithPath(path)) continue;
        DWORD attributes = GetPathAttributes(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            ImportFolder(path);
            continue;
        }
        auto item = std::make_unique<MediaItem>();
        item->filePath = path;
        item->fileName = GetFileNamePart(path);
        item->fileSize = ReadFileSize(path);
        // Checked again in the same hold of the lock as the append, so that two imports of
        // one file at the same moment add it once.
        if (MediaItem* added = AppendItemUnlessPresent(std::move(item))) ReportAdded(added);
    }
    paths.clear();
    SendToMainWindow(UM_IMPORT_END, 0, 0);
}

std::thread StartImport(std::vector<std::string> paths) { return std::thread(ImportPaths, std::move(paths)); }
