// A mistaken drop can be taken back while it is imported: 清空 stays on during an import and
// stops every running import at once, the list is empty there and then and stays so, the
// import threads end, and what the rows held is given back; 移除选中项 during an import takes
// one row out and the import goes on.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchMemory.h"
#include "Import.h"
#include "ItemList.h"
#include "MainWindowFixture.h"
#include "PathText.h"
#include "ProbePool.h"
#include "ProcessCensus.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 1000;
// The rows the big drop has shown when it is cleared.
constexpr int kRowsBeforeClear = 40000;
// Fixed costs an emptied list may leave above the empty program (the probe pool's workers,
// the preview fitter, Wine's caches of the folders walked).
constexpr double kMemorySlackBytes = 16.0 * 1024 * 1024;
// What the cleared list may keep above the empty program: the 2,500 small blocks the test
// keeps, and the pages of the heap's free blocks that its own headers and links hold.
constexpr double kClearedListSlackBytes = 8.0 * 1024 * 1024;

// What the program's heaps hold in blocks in use: unlike the private bytes, this leaves out
// the free blocks a heap keeps committed for later (Wine's heap gives back only the free space
// at the end of each of its regions).
double HeapBytesInUse() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 8);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    double inUse = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) inUse += static_cast<double>(entry.cbData);
        }
        HeapUnlock(heap);
    }
    return inUse;
}

std::string FolderName(int folder) {
    char name[16];
    std::snprintf(name, sizeof name, "d%03d", folder);
    return name;
}

// 200 folders of 1,000 empty files, made once for the suite: the folders are filled side by
// side, as the files cost Wine a server round trip each.
class ImportCancel : public MainWindowFixture {
protected:
    ImportCancel() : MainWindowFixture(ToolKind::kFake) {}

    static void SetUpTestSuite() {
        tree_ = new TempFolder();
        std::vector<std::thread> makers;
        const int makerCount = 4;
        for (int maker = 0; maker < makerCount; ++maker) {
            makers.emplace_back([maker] {
                for (int folder = maker; folder < kFolders; folder += makerCount) {
                    const std::wstring path = Utf8ToWide(Tree(folder)) + L"\\";
                    CreateDirectoryW(path.c_str(), nullptr);
                    for (int i = 0; i < kFilesPerFolder; ++i) {
                        const std::wstring file = path + L"f" + std::to_wstring(i) + L".mp4";
                        HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                        if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
                    }
                }
            });
        }
        for (std::thread& thread : makers) thread.join();
    }
    static void TearDownTestSuite() {
        delete tree_;
        tree_ = nullptr;
    }
    static std::string Tree(int folder) { return tree_->File(FolderName(folder)); }

    // Pumps until the import threads have ended and the cleared items are let go of; the
    // list's row count is watched all the while.
    bool PumpUntilImportsEnd(int* mostRowsSeen) {
        return PumpUntil(
            [&] {
                *mostRowsSeen = std::max(*mostRowsSeen, FileList()->GetCount());
                return window_->RunningImports() == 0 && window_->RunningThreads() == 0 &&
                       window_->ReleasingThreads() == 0 && window_->RemovedItemsWaiting() == 0;
            },
            20000);
    }

    static TempFolder* tree_;
};

TempFolder* ImportCancel::tree_ = nullptr;

TEST_F(ImportCancel, ClearStopsABigDropAtOnceEndsItsThreadAndGivesTheMemoryBack) {
    OpenWindow();
    CListUI* list = FileList();
    const double emptyBytes = static_cast<double>(PrivateBytes());
    const double emptyInUse = HeapBytesInUse();
    const int threadsBefore = OwnThreadCount();

    // The walk runs ahead of the rows, and on a quick machine it is through the tree before the
    // rows are: a second dropped path holds the import until the clear, so that it surely runs
    // then (the engine's tests cancel a walk between its entries).
    const ImportTicket ticket = TakeImportTicket();
    const std::string held = Tree(0);
    SetImportPathHook([ticket, held](const std::string& path) {
        for (int waited = 0; path == held && !IsImportCancelled(ticket) && waited < 60000; waited += 5) Sleep(5);
    });
    Drop({tree_->Path(), held});
    const bool listed = PumpUntil([&] { return list->GetCount() >= kRowsBeforeClear; });
    const size_t itemsAtClear = ItemCount();
    EXPECT_EQ(1, window_->RunningImports());
    const double fullBytes = static_cast<double>(PrivateBytes());
    const double fullInUse = HeapBytesInUse();
    EXPECT_TRUE(Find("btnClear")->IsEnabled());
    EXPECT_TRUE(Find("btnDel")->IsEnabled());
    EXPECT_FALSE(Find("btnAddFile")->IsEnabled());
    const int rowsAtClear = list->GetCount();

    Click("btnClear");
    EXPECT_EQ(0, list->GetCount());
    EXPECT_EQ(0u, ItemCount());
    EXPECT_TRUE(Find("centerGuide")->IsVisible());
    int mostRowsSeen = 0;
    const bool ended = PumpUntilImportsEnd(&mostRowsSeen);
    SetImportPathHook(nullptr);
    ASSERT_TRUE(listed);
    ASSERT_TRUE(ended) << window_->RunningImports() << " imports running";
    EXPECT_EQ(0, mostRowsSeen) << "a row arrived after the clear";
    EXPECT_EQ(0u, ItemCount());
    EXPECT_EQ(0u, GetProbePool().Queued());
    EXPECT_EQ("已取消导入，列表已清空", Status());
    EXPECT_TRUE(Find("btnAddFile")->IsEnabled());
    // The import's thread is gone; what stays is the probe pool and the preview fitter.
    EXPECT_LE(OwnThreadCount(), threadsBefore + GetProbePool().Workers() + 2) << "threads before " << threadsBefore;

    const double clearedBytes = static_cast<double>(PrivateBytes());
    const double clearedInUse = HeapBytesInUse();
    const double mb = 1024.0 * 1024.0;
    std::printf(
        "clear-during-import: %d rows, %zu items; private bytes empty %.1f MB, with the rows %.1f MB, cleared %.1f MB;"
        " heap blocks in use %.1f MB, %.1f MB, %.1f MB\n",
        rowsAtClear, itemsAtClear, emptyBytes / mb, fullBytes / mb, clearedBytes / mb, emptyInUse / mb, fullInUse / mb,
        clearedInUse / mb);
    // Nothing of the rows is held: every block they took is free again, and the process's
    // private bytes are back within twice the empty window's.
    EXPECT_LE(clearedInUse, emptyInUse + kMemorySlackBytes / 4);
    EXPECT_LE(clearedBytes, 2 * emptyBytes + kMemorySlackBytes);

    // The list takes a drop again as ever.
    Drop({Tree(0)});
    ASSERT_TRUE(PumpUntil([&] { return window_->RunningImports() == 0 && window_->RunningThreads() == 0; }));
    EXPECT_EQ(kFilesPerFolder, list->GetCount());
    EXPECT_EQ("共导入 1000 个文件", Status());
    Click("btnClear");  // the waiting probes go with the rows
}

// Half a million rows, as a drop of a whole drive lists them, then cleared: the process's
// private bytes come back to an empty program's. The items are filed as the folder walk files
// them, with the paths such a walk finds, and rows are made for them in the list's model;
// meanwhile the program keeps a few small blocks of its own, as a window does while rows come
// in, so that the freed blocks lie between blocks still in use.
TEST(ClearedList, HalfAMillionRowsGiveTheirPrivateBytesBack) {
    constexpr int kRows = 500000;
    ClearItems();
    const double emptyBytes = static_cast<double>(PrivateBytes());
    const std::string folder = "Z:\\usr\\share\\doc\\packages of the system\\";
    const std::wstring folderKey = ItemPathKey(folder);
    std::vector<std::unique_ptr<std::string>> kept;
    for (int i = 0; i < kRows; ++i) {
        auto item = std::make_shared<MediaItem>();
        item->fileName = "changelog " + std::to_string(i) + ".Debian.gz";
        item->filePath = folder + item->fileName;
        item->fileSize = static_cast<uint64_t>(i) * 1000;
        std::wstring key = ItemPathKey(folderKey, item->fileName);
        InsertItemRow(AppendFoundItem(std::move(item), std::move(key)).get());
        if (i % 200 == 0)
            kept.push_back(std::make_unique<std::string>("status text " + std::to_string(i) + " of a window"));
    }
    const double fullBytes = static_cast<double>(PrivateBytes());
    ASSERT_EQ(static_cast<size_t>(kRows), ClearItems());
    const double clearedBytes = static_cast<double>(PrivateBytes());
    const double mb = 1024.0 * 1024.0;
    std::printf("cleared-list: %d rows; private bytes empty %.1f MB, listed %.1f MB, cleared %.1f MB\n", kRows,
                emptyBytes / mb, fullBytes / mb, clearedBytes / mb);
    EXPECT_LE(clearedBytes, 2 * emptyBytes + kClearedListSlackBytes);
}

// The import is held before its second folder until the row is removed, so that it surely
// still runs then.
TEST_F(ImportCancel, RemovingTheSelectedRowDuringAnImportTakesItOutAndTheImportGoesOn) {
    const std::vector<std::string> folders = {Tree(0), Tree(1)};
    UniqueHandle removedRow(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE removedEvent = removedRow.Get();
    SetImportPathHook([&folders, removedEvent](const std::string& path) {
        if (path == folders[1]) WaitForSingleObject(removedEvent, 60000);
    });
    OpenWindow();
    CListUI* list = FileList();
    Drop(folders);
    // The first folder is listed and rows come (the last few wait in the held import's batch).
    ASSERT_TRUE(PumpUntil([&] { return ItemCount() == kFilesPerFolder && list->GetCount() >= 10; }));
    EXPECT_EQ(1, window_->RunningImports());
    const size_t itemsBefore = ItemCount();  // the held import appends nothing meanwhile
    ASSERT_TRUE(Find("btnDel")->IsEnabled());

    list->SelectItem(3);
    const std::string removed = LockItemList()->rows[3]->filePath;
    Click("btnDel");
    EXPECT_EQ(itemsBefore - 1, ItemCount());
    EXPECT_NE(removed, LockItemList()->rows[3]->filePath);
    SetEvent(removedEvent);

    const bool ended = PumpUntil([&] { return window_->RunningImports() == 0 && window_->RunningThreads() == 0; });
    SetImportPathHook(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(2 * kFilesPerFolder - 1, list->GetCount());
    EXPECT_EQ("共导入 " + std::to_string(2 * kFilesPerFolder) + " 个文件", Status());
    {
        auto listed = LockItemList();
        EXPECT_EQ(static_cast<size_t>(2 * kFilesPerFolder - 1), listed->rows.size());
        EXPECT_TRUE(std::none_of(listed->rows.begin(), listed->rows.end(),
                                 [&](const MediaItem* item) { return item->filePath == removed; }));
    }
    Click("btnClear");  // the waiting probes go with the rows
}

}  // namespace
