// The import thread; see Import.h.
#include "Import.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <unordered_set>

#include "FileSystem.h"
#include "FolderListing.h"
#include "ItemList.h"
#include "Log.h"
#include "MainWindowLink.h"
#include "PathText.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

// A batch goes to the window when it holds kBatchItems (the first one kFirstBatchItems, so that
// the first rows show soon) or when it is kBatchMs old, whichever comes first. The window takes
// a batch at once and builds its rows in slices of its own, so the walk does not wait for
// them: batches need only be large enough to keep the round trips few, and small enough that
// the window builds rows while the walk goes on rather than all of them after its end.
constexpr size_t kFirstBatchItems = 256;
constexpr size_t kBatchItems = 512;
constexpr DWORD kBatchMs = 50;
// The "found" text goes with a batch at most this often, and with the last one; each text is
// one more round trip to the window.
constexpr DWORD kStatusMs = 200;

std::function<void(const std::string&)> g_pathHook;

// New items on their way to the window, and the latest count of files found to show with them.
class ItemBatch {
public:
    explicit ItemBatch(ImportTicket ticket) : ticket_(ticket) {}
    ItemBatch(const ItemBatch&) = delete;
    ItemBatch& operator=(const ItemBatch&) = delete;
    ~ItemBatch() { Send(true); }

    // An item listed already, after the found items (ListFound): the list keeps the import's order.
    void Add(MediaItemRef item) {
        Started();
        items_.push_back(std::move(item));
        SendIfDue();
    }
    // A file the folder walk found, listed with the others of its batch in one hold of the
    // list's lock just before the batch goes, or once its dropped folder has been walked.
    void AddFound(MediaItemRef item, std::wstring key) {
        Started();
        unlisted_.push_back(FoundItem{std::move(item), std::move(key)});
        SendIfDue();
    }
    // Lists the found items (none once the import is cancelled) after the items of the batch.
    void ListFound() {
        if (unlisted_.empty()) return;
        for (MediaItemRef& item : AppendFoundItems(unlisted_, ticket_)) items_.push_back(std::move(item));
        unlisted_.clear();
    }
    // The folder walk's count: the text is made only when a batch goes.
    void SetFound(int found) { found_ = found; }
    // The items (this thread holds them through the blocking send), then the status text when
    // it is due or last is set. A cancelled import's items are no longer listed: they and the
    // text stay here.
    void Send(bool last) {
        ListFound();
        if (IsImportCancelled(ticket_)) {
            items_.clear();
            found_ = 0;
        }
        if (!items_.empty()) {
            SendToMainWindow(kItemsAddedMessage, items_.size(), reinterpret_cast<LPARAM>(&items_));
            batchItems_ = kBatchItems;
            items_.clear();
        }
        if (found_ > 0 && !IsImportCancelled(ticket_) && (last || GetTickCount() - statusSent_ >= kStatusMs)) {
            char status[64] = {};
            std::snprintf(status, sizeof(status), "已找到 %d 个文件", found_);
            found_ = 0;
            statusSent_ = GetTickCount();
            SendToMainWindow(UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(status));
        }
    }

private:
    void Started() {
        if (items_.empty() && unlisted_.empty()) started_ = GetTickCount();
    }
    void SendIfDue() {
        if (items_.size() + unlisted_.size() >= batchItems_ || GetTickCount() - started_ >= kBatchMs) Send(false);
    }

    ImportTicket ticket_;
    std::vector<MediaItemRef> items_;  // listed
    std::vector<FoundItem> unlisted_;  // found by the walk, listed when the batch goes
    size_t batchItems_ = kFirstBatchItems;
    int found_ = 0;
    DWORD started_ = 0;
    DWORD statusSent_ = GetTickCount();
};

// One open folder of the walk: its listing, its path in the two forms, the key its files are
// filed under, and how many files it added itself.
struct OpenFolder {
    FolderListing listing;
    std::string base;     // the UTF-8 path, with a trailing backslash
    std::wstring opened;  // the extended-length path it was opened by, with a trailing backslash
    std::wstring key;     // ItemPathKey of base
    int found;
};

// A path the import cannot use goes to the log with the reason, so that nothing that was
// dropped disappears without a word.
void LogSkipped(const std::string& path, const char* reason, DWORD error) {
    WriteLog("import skips " + path + ": " + reason + (error ? " (error " + std::to_string(error) + ")" : ""));
}

// The entry's name as UTF-8, or false for a name that UTF-8 cannot carry (a lone surrogate,
// which some file systems allow): its UTF-8 form would name another file. Most names are
// plain ASCII, the same bytes in UTF-8, without asking the system.
bool EntryName(const FolderEntry& entry, std::string& name) {
    name.assign(entry.nameLength, '\0');
    for (size_t i = 0; i < entry.nameLength; ++i) {
        if (entry.name[i] >= 0x80) {
            const std::wstring_view wide(entry.name, entry.nameLength);
            name = WideToUtf8(wide);
            return Utf8ToWide(name) == wide;
        }
        name[i] = static_cast<char>(entry.name[i]);
    }
    return true;
}

void OpenFolderOf(std::string base, std::wstring opened, std::vector<OpenFolder>& walk) {
    FolderListing listing(opened);
    if (!listing.Valid()) {
        LogSkipped(base, "the folder cannot be opened", GetLastError());
        return;
    }
    std::wstring key = ItemPathKey(base);
    walk.push_back(OpenFolder{std::move(listing), std::move(base), std::move(opened), std::move(key), 0});
}

// Every file under folder whose name has a ".", at any depth, in the order the file system
// returns the entries, without duplicate check. Sub-folders that are reparse points (junctions,
// symbolic links) are not entered, nor is a folder the walk has been in already (known by its
// file id, which the parent's entries carry; a link the system does not mark as one, such as a
// unix symbolic link under Wine, shows the id of its target): what lies behind a link is
// imported once, and a link to a parent would otherwise be walked again and again. The walk
// keeps its open folders on the heap, so that no depth can exhaust the thread's stack.
void ImportFolder(const std::string& folder, ImportTicket ticket, ItemBatch& batch) {
    if (!IsExistingFolder(folder)) return;
    const std::string dropFolder = AddTrailingBackslash(folder);
    std::vector<OpenFolder> walk;
    std::unordered_set<uint64_t> walked;
    OpenFolderOf(dropFolder, ExtendedLengthPath(dropFolder), walk);
    if (!walk.empty()) walked.insert(walk.back().listing.OwnFileId());
    FolderEntry entry;
    while (!walk.empty() && !IsImportCancelled(ticket)) {
        OpenFolder& top = walk.back();
        if (!top.listing.Next(entry)) {
            const DWORD error = GetLastError();
            if (error != ERROR_NO_MORE_FILES) LogSkipped(top.base, "the folder cannot be read to its end", error);
            walk.pop_back();
            continue;
        }
        if (entry.IsDotOrDotDot()) continue;
        std::string name;
        if (!EntryName(entry, name)) {
            LogSkipped(top.base + name, "the name has no Unicode form", 0);
            continue;
        }
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (entry.fileId && !walked.insert(entry.fileId).second) continue;
            // top is not used after this: the push may move it.
            OpenFolderOf(top.base + name + "\\", top.opened + std::wstring(entry.name, entry.nameLength) + L"\\", walk);
            continue;
        }
        if (LastCharIndex(name, '.') == std::string::npos) continue;
        auto item = std::make_shared<MediaItem>();
        item->fileSize = entry.size;
        item->filePath.reserve(top.base.size() + name.size());
        item->filePath.append(top.base).append(name);
        item->dropFolder = dropFolder;
        std::wstring key = ItemPathKey(top.key, name);
        item->fileName = std::move(name);
        batch.SetFound(++top.found);
        batch.AddFound(std::move(item), std::move(key));
    }
}

// UM_IMPORT_END on every way out of the import, so that the window's controls come back.
struct ImportEndReport {
    ImportTicket ticket;
    ~ImportEndReport() { SendToMainWindow(UM_IMPORT_END, IsImportCancelled(ticket) ? 1 : 0, 0); }
};

}  // namespace

void ImportPaths(std::vector<std::string> paths, ImportTicket ticket) {
    SendToMainWindow(UM_IMPORT_BEGIN, 0, 0);
    ImportEndReport endReport{ticket};
    ItemBatch batch(ticket);  // sent before the end report, also when an exception passes
    for (const std::string& path : paths) {
        // What the paths before found is listed before this one is looked at: it may be one
        // of their files.
        batch.ListFound();
        if (IsImportCancelled(ticket)) break;
        if (g_pathHook) g_pathHook(path);
        if (HasItemWithPath(path)) continue;
        DWORD attributes = GetPathAttributes(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            LogSkipped(path, "no such file or folder", GetLastError());
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            ImportFolder(path, ticket, batch);
            continue;
        }
        auto item = std::make_shared<MediaItem>();
        item->filePath = path;
        item->fileName = GetFileNamePart(path);
        item->fileSize = ReadFileSize(path);
        // Checked again in the same hold of the lock as the append, so that two imports of
        // one file at the same moment add it once.
        if (MediaItemRef added = AppendItem(std::move(item), true, ticket)) batch.Add(std::move(added));
    }
    paths.clear();
    batch.Send(true);
}

ProgramThread StartImport(std::vector<std::string> paths) {
    ProgramThread thread;
    auto owned = std::make_shared<std::vector<std::string>>(std::move(paths));
    const ImportTicket ticket = TakeImportTicket();
    thread.Start([owned, ticket] { ImportPaths(std::move(*owned), ticket); });
    return thread;
}

void SetImportPathHook(std::function<void(const std::string& path)> hook) { g_pathHook = std::move(hook); }
