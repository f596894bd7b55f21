// The import thread; see Import.h.
#include "Import.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <set>

#include "FileSystem.h"
#include "ItemList.h"
#include "MainWindowLink.h"
#include "PathText.h"
#include "TextCodec.h"
#include "UniqueHandle.h"
#include "WindowMessages.h"

namespace {

// A batch goes to the window when it is this large or this old, whichever comes first.
constexpr size_t kBatchItems = 256;
constexpr DWORD kBatchMs = 50;

std::function<void(const std::string&)> g_pathHook;

// Owns one search handle of FindFirstFileExW.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    FindHandle(FindHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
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

// New items on their way to the window, and the latest "found" text to show with them.
class ItemBatch {
public:
    ItemBatch() = default;
    ItemBatch(const ItemBatch&) = delete;
    ItemBatch& operator=(const ItemBatch&) = delete;
    ~ItemBatch() { Send(); }

    void Add(MediaItemRef item) {
        if (items_.empty()) started_ = GetTickCount();
        items_.push_back(std::move(item));
        if (items_.size() >= kBatchItems || GetTickCount() - started_ >= kBatchMs) Send();
    }
    void SetStatus(std::string text) { status_ = std::move(text); }
    // The items (this thread holds them through the blocking send), then the status text.
    void Send() {
        if (!items_.empty()) {
            SendToMainWindow(kItemsAddedMessage, items_.size(), reinterpret_cast<LPARAM>(&items_));
            items_.clear();
        }
        if (!status_.empty()) {
            SendToMainWindow(UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(status_.c_str()));
            status_.clear();
        }
    }

private:
    std::vector<MediaItemRef> items_;
    std::string status_;
    DWORD started_ = 0;
};

// A folder's identity on its volume: two paths that reach one folder (through a link the
// system does not mark as one, such as a unix symbolic link under Wine) give the same identity.
struct FolderId {
    DWORD volume = 0;
    uint64_t index = 0;
    bool operator<(const FolderId& other) const {
        return volume != other.volume ? volume < other.volume : index < other.index;
    }
};

bool ReadFolderId(const std::string& folder, FolderId& id) {
    UniqueHandle handle(CreateFileW(ExtendedLengthPath(folder).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!handle || !GetFileInformationByHandle(handle.Get(), &information)) return false;
    id.volume = information.dwVolumeSerialNumber;
    id.index = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

// One open folder of the walk: its search, its path and how many files it added itself.
struct OpenFolder {
    FindHandle search;
    std::string base;  // with a trailing backslash
    WIN32_FIND_DATAW entry;
    bool entryUnread;  // entry holds the search's first result, not yet handled
    int found;
};

// Opens the folder's search unless the walk has been in that folder already.
bool OpenSearch(const std::string& folder, std::vector<OpenFolder>& walk, std::set<FolderId>& walked) {
    std::string base = AddTrailingBackslash(folder);
    FolderId id;
    if (ReadFolderId(base, id) && !walked.insert(id).second) return false;
    WIN32_FIND_DATAW first;
    FindHandle search(FindFirstFileExW((ExtendedLengthPath(base) + L"*.*").c_str(), FindExInfoBasic, &first,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search.Valid()) return false;
    walk.push_back(OpenFolder{std::move(search), std::move(base), first, true, 0});
    return true;
}

// Every file under folder whose name has a ".", at any depth, in the order the file system
// returns the entries, without duplicate check. Sub-folders that are reparse points (junctions,
// symbolic links) are not entered, nor is a folder the walk has been in already: what lies
// behind a link is imported once, and a link to a parent would otherwise be walked again and
// again. The walk keeps its open folders
// on the heap, so that no depth can exhaust the thread's stack.
void ImportFolder(const std::string& folder, ItemBatch& batch) {
    if (!IsExistingFolder(folder)) return;
    const std::string dropFolder = AddTrailingBackslash(folder);
    std::vector<OpenFolder> walk;
    std::set<FolderId> walked;
    OpenSearch(folder, walk, walked);
    while (!walk.empty()) {
        OpenFolder& top = walk.back();
        if (!top.entryUnread && !FindNextFileW(top.search.Get(), &top.entry)) {
            walk.pop_back();
            continue;
        }
        top.entryUnread = false;
        const WIN32_FIND_DATAW& entry = top.entry;
        if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
        std::string name = WideToAnsi(entry.cFileName);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) OpenSearch(top.base + name, walk, walked);
            continue;
        }
        if (LastCharIndex(name, '.') == std::string::npos) continue;
        auto item = std::make_shared<MediaItem>();
        item->fileSize = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        item->filePath = top.base + name;
        item->dropFolder = dropFolder;
        item->fileName = std::move(name);
        char status[64] = {};
        std::snprintf(status, sizeof(status), "已找到 %d 个文件", ++top.found);
        batch.SetStatus(status);
        batch.Add(AppendItem(std::move(item), false));
    }
}

// UM_IMPORT_END on every way out of the import, so that the window's controls come back.
struct ImportEndReport {
    ~ImportEndReport() { SendToMainWindow(UM_IMPORT_END, 0, 0); }
};

}  // namespace

void ImportPaths(std::vector<std::string> paths) {
    SendToMainWindow(UM_IMPORT_BEGIN, 0, 0);
    ImportEndReport endReport;
    ItemBatch batch;  // sent before the end report, also when an exception passes
    for (const std::string& path : paths) {
        if (g_pathHook) g_pathHook(path);
        if (HasItemWithPath(path)) continue;
        DWORD attributes = GetPathAttributes(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            ImportFolder(path, batch);
            continue;
        }
        auto item = std::make_shared<MediaItem>();
        item->filePath = path;
        item->fileName = GetFileNamePart(path);
        item->fileSize = ReadFileSize(path);
        // Checked again in the same hold of the lock as the append, so that two imports of
        // one file at the same moment add it once.
        if (MediaItemRef added = AppendItem(std::move(item), true)) batch.Add(std::move(added));
    }
    paths.clear();
    batch.Send();
}

ProgramThread StartImport(std::vector<std::string> paths) {
    ProgramThread thread;
    auto owned = std::make_shared<std::vector<std::string>>(std::move(paths));
    thread.Start([owned] { ImportPaths(std::move(*owned)); });
    return thread;
}

void SetImportPathHook(std::function<void(const std::string& path)> hook) { g_pathHook = std::move(hook); }
