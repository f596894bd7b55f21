// The file list of the real window keeps row controls only for the rows on screen: thousands of
// items have screen-many row controls, every row on screen shows its own item (also what
// changed while it was off screen: a probe's figures, a run's outcome), selection and removal
// reach items off screen, clearing during a run is safe, and previews are kept for recent rows
// only and fitted again off the window thread when a row comes back into view.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AppConfig.h"
#include "Catalog.h"
#include "FileRows.h"
#include "FileSystem.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "PathText.h"
#include "UniqueHandle.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

// Creates count files "f0000.mp4"... with the given bytes in folder; the paths in order.
std::vector<std::string> MakeFiles(const std::string& folder, int count, const std::string& bytes = std::string()) {
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\f%04d.mp4", i);
        paths.push_back(folder + name);
        UniqueHandle file(
            CreateFileW(Utf8ToWide(paths.back()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        if (file && !bytes.empty())
            WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    return paths;
}

std::vector<MediaItem*> RowItems() { return LockItemList()->rows; }

bool AllProbed() {
    auto list = LockItemList();
    for (const MediaItemRef& item : list->items) {
        if (item->probeState.load() != ProbeState::kDone) return false;
    }
    return true;
}

CControlUI* Sub(CControlUI* row, const char* name) { return row->GetManager()->FindSubControlByName(row, name); }

class FileListRows : public MainWindowFixture {
protected:
    FileListRows() : MainWindowFixture(ToolKind::kFake) {}

    // Drops the folder (or, without one, the files) and waits until every file is a probed row.
    void DropAndWait(const std::vector<std::string>& paths, const std::string& folder) {
        Drop(folder.empty() ? paths : std::vector<std::string>{folder});
        const std::string imported = "共导入 " + std::to_string(paths.size()) + " 个文件";
        ASSERT_TRUE(PumpUntil(
            [&] {
                return FileList()->GetCount() == static_cast<int>(paths.size()) && AllProbed() && Status() == imported;
            },
            600000));
        PumpFor(200);  // the paint clock's last paint
    }
    // Without the tool every probe ends at once with its default figures. The window's start asks
    // the tool for its encoders: the file goes once that run has ended.
    void RemoveTool() {
        const std::string tool = program_.File("ffmpeg.exe");
        ASSERT_TRUE(PumpUntil([&] { return DeleteFileW(Utf8ToWide(tool).c_str()) || !FileExists(tool); }));
    }
    // Scrolls to top and lets the window lay out and paint.
    void ScrollTo(int top) {
        FileList()->SetScrollPos(SIZE{0, top});
        PumpFor(100);
    }
    // Every row on screen shows the item at its place: its name, probe figures and progress.
    void ExpectRowsOnScreenShowTheirItems() {
        CListUI* list = FileList();
        const std::vector<MediaItem*> rows = RowItems();
        const RECT body = list->GetList()->GetPos();
        const int top = list->GetScrollPos().cy;
        ASSERT_FALSE(list->GetList()->ShownRows().empty());
        for (CControlUI* row : list->GetList()->ShownRows()) {
            const size_t index = static_cast<size_t>((row->GetPos().top - body.top + top) / FileRows::kRowHeight);
            ASSERT_LT(index, rows.size());
            const MediaItem* item = rows[index];
            EXPECT_EQ(item, ItemOfRow(row)) << index;
            EXPECT_EQ(item->fileName, Sub(row, "lblName")->GetText()) << index;
            const bool unreadable = item->probeTimedOut || item->probeUnreadable;
            EXPECT_EQ(unreadable ? "无法读取" : item->duration, Sub(row, "lblSrcTime")->GetText()) << index;
            const ItemRowState* state = FindRowState(*item);
            const UINT_PTR progress = state ? state->progress : kRowWaiting;
            EXPECT_EQ(progress, Sub(row, "lblProgress")->GetTag()) << index;
            EXPECT_EQ(static_cast<int>(index) == list->GetCurSel(),
                      static_cast<CListContainerElementUI*>(row)->IsSelected());
        }
    }
    // Row controls the list has made, against the rows a screen shows.
    void ExpectScreenManyRowControls() {
        CListUI* list = FileList();
        const int screenRows = (list->GetList()->GetHeight() + FileRows::kRowHeight - 1) / FileRows::kRowHeight + 1;
        EXPECT_LE(list->GetList()->GetCount(), screenRows + 1) << "row controls for " << list->GetCount() << " rows";
        ASSERT_NE(nullptr, window_->FileRowSource());
        EXPECT_EQ(static_cast<size_t>(list->GetList()->GetCount()), window_->FileRowSource()->RowControlCount());
    }
};

TEST_F(FileListRows, ThousandsOfItemsHaveScreenManyRowControlsEachShowingItsItem) {
    const std::vector<std::string> paths = MakeFiles(output_.File("many"), 3000);
    OpenWindow();
    RemoveTool();
    DropAndWait(paths, output_.File("many"));
    ExpectScreenManyRowControls();
    EXPECT_EQ(3000 * FileRows::kRowHeight - FileList()->GetList()->GetHeight(), FileList()->GetScrollRange().cy);
    for (int top : {0, 1234 * FileRows::kRowHeight + 37, 3000 * FileRows::kRowHeight}) {
        ScrollTo(top);
        ExpectRowsOnScreenShowTheirItems();
    }
    // A taller window shows more rows, still with screen-many controls.
    RECT frame;
    GetWindowRect(window_->GetHWND(), &frame);
    SetWindowPos(window_->GetHWND(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 300,
                 SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(300);
    ExpectRowsOnScreenShowTheirItems();
    ExpectScreenManyRowControls();
    Render("rows-3000-end");
}

// The import thread hands the window its batches with a blocking send: the window takes a batch
// at once and builds the rows afterwards, so that the walk goes on meanwhile. The rows then come
// in the batch's order, each with its probe, and an item cleared before its row was built gets none.
TEST_F(FileListRows, ABatchOfNewItemsIsTakenAtOnceAndItsRowsFollowInOrderWithTheirProbes) {
    const std::vector<std::string> paths = MakeFiles(output_.File("batch"), 600);
    OpenWindow();
    RemoveTool();
    auto batchOf = [](const std::vector<std::string>& files) {
        std::vector<MediaItemRef> batch;
        for (const std::string& path : files) {
            auto item = std::make_shared<MediaItem>();
            item->filePath = path;
            item->fileName = GetFileNamePart(path);
            if (AppendItem(item, false)) batch.push_back(item);
        }
        return batch;
    };
    std::vector<MediaItemRef> batch = batchOf(paths);
    ASSERT_EQ(paths.size(), batch.size());
    SendMessage(window_->GetHWND(), kItemsAddedMessage, batch.size(), reinterpret_cast<LPARAM>(&batch));
    EXPECT_EQ(0, FileList()->GetCount()) << "rows were built while the sender waited";
    ASSERT_TRUE(PumpUntil([&] { return FileList()->GetCount() == static_cast<int>(batch.size()) && AllProbed(); }));
    const std::vector<MediaItem*> rows = RowItems();
    ASSERT_EQ(batch.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(batch[i].get(), rows[i]) << i;
    for (const MediaItemRef& item : batch) EXPECT_EQ(ProbeState::kDone, item->probeState.load());
    ExpectRowsOnScreenShowTheirItems();

    // Cleared between the batch and its rows: no row and no probe.
    window_->ClearList();
    std::vector<MediaItemRef> late = batchOf({paths.begin(), paths.begin() + 50});
    ASSERT_EQ(50u, late.size());
    SendMessage(window_->GetHWND(), kItemsAddedMessage, late.size(), reinterpret_cast<LPARAM>(&late));
    window_->ClearList();
    PumpFor(200);
    EXPECT_EQ(0, FileList()->GetCount());
    for (const MediaItemRef& item : late) EXPECT_EQ(ProbeState::kNotQueued, item->probeState.load());
}

TEST_F(FileListRows, SelectionAndRemovalReachItemsOffScreen) {
    const std::vector<std::string> paths = MakeFiles(output_.File("some"), 200);
    OpenWindow();
    RemoveTool();
    DropAndWait(paths, output_.File("some"));
    CListUI* list = FileList();
    // The person clicks the third row, scrolls to the end and removes the selected row.
    Click(window_->GetHWND(), list->GetList()->ShownRows().at(2));
    ASSERT_EQ(2, list->GetCurSel());
    MediaItem* selected = RowItems()[2];
    const std::string name = selected->fileName;
    ScrollTo(200 * FileRows::kRowHeight);
    ExpectRowsOnScreenShowTheirItems();
    Click("btnDel");
    EXPECT_EQ(199, list->GetCount());
    for (const MediaItem* item : RowItems()) EXPECT_NE(name, item->fileName);
    ExpectRowsOnScreenShowTheirItems();
    ScrollTo(0);
    ExpectRowsOnScreenShowTheirItems();
    EXPECT_EQ("f0003.mp4", Sub(list->GetItemAt(2), "lblName")->GetText());
    // The last row, selected off screen, and removed from there.
    ASSERT_TRUE(list->SelectItem(198));
    ScrollTo(0);
    Click("btnDel");
    EXPECT_EQ(198, list->GetCount());
    EXPECT_EQ("f0198.mp4", RowItems().back()->fileName);
    ExpectRowsOnScreenShowTheirItems();
    ExpectScreenManyRowControls();
}

TEST_F(FileListRows, AnOffScreenRowsProbeAndRunShowWhenItComesIntoViewAndClearingDuringTheRunIsSafe) {
    const std::vector<std::string> paths = MakeFiles(output_.File("run"), 40, "media");
    for (const std::string& path : paths) ASSERT_TRUE(WriteTextFile(path + ".fake", "convert-sleep=200\n"));
    GetAppConfig()->savepath = output_.File("out\\");
    CreateDirectoryW(Utf8ToWide(output_.File("out")).c_str(), nullptr);
    OpenWindow();
    ASSERT_TRUE(PumpUntil([] { return !currentPreset.categoryTitle.empty(); }));
    // The rows at the end are probed and converted while the list shows its top.
    DropAndWait(paths, std::string());
    ExpectRowsOnScreenShowTheirItems();
    EXPECT_EQ("00:01:05", Sub(FileList()->GetList()->ShownRows().front(), "lblSrcTime")->GetText());
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().find("全部转换完成") == 0; }, 300000));
    ScrollTo(40 * FileRows::kRowHeight);
    ExpectRowsOnScreenShowTheirItems();
    CButtonUI* last = static_cast<CButtonUI*>(Sub(FileList()->GetList()->ShownRows().back(), "lblProgress"));
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), last->GetTag());
    EXPECT_EQ("转换完成", last->GetText());
    // The progress button of a row that came into view opens its output's folder.
    const size_t calls = shellCalls_.size();
    Click(window_->GetHWND(), last);
    ASSERT_EQ(calls + 1, shellCalls_.size());
    EXPECT_EQ("explorer.exe", shellCalls_.back().file);

    // A second run of every row again, cleared while it converts: nothing shows a freed item,
    // and the run ends.
    window_->ConvertAgain(RowItems());
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("正在转换 ", 0) == 0; }, 60000));
    std::vector<std::weak_ptr<MediaItem>> items;
    for (MediaItem* item : RowItems()) items.push_back(item->weak_from_this());
    window_->ClearList();
    EXPECT_EQ(0, FileList()->GetCount());
    for (int i = 0; i < FileList()->GetList()->GetCount(); ++i) {
        EXPECT_EQ(nullptr, ItemOfRow(FileList()->GetList()->GetItemAt(i))) << i;
    }
    ASSERT_TRUE(PumpUntil([&] { return Find("btnStart")->GetText() == "开始转换"; }, 300000));
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& item : items) {
            if (!item.expired()) return false;
        }
        return true;
    }));
    // The list takes new rows as before.
    DropAndWait(paths, std::string());
    ExpectRowsOnScreenShowTheirItems();
}

class FileListPictures : public MainWindowFixture {
protected:
    void ScrollTo(int top) {
        FileList()->SetScrollPos(SIZE{0, top});
        PumpFor(100);
    }
};

TEST_F(FileListPictures, PreviewsAreKeptForRecentRowsOnlyAndFittedAgainOffTheWindowThread) {
    ASSERT_TRUE(MakeClip(output_.File("clip.mp4"), 320, 180));
    CreateDirectoryW(Utf8ToWide(output_.File("copies")).c_str(), nullptr);
    const int kCopies = FileRows::kKeptPictures + 12;
    for (int i = 0; i < kCopies; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "copies\\c%03d.mp4", i);
        ASSERT_TRUE(
            CopyFileW(Utf8ToWide(output_.File("clip.mp4")).c_str(), Utf8ToWide(output_.File(name)).c_str(), FALSE));
    }
    OpenWindow();
    Drop({output_.File("copies")});
    ASSERT_TRUE(PumpUntil([&] { return FileList()->GetCount() == kCopies && AllProbed(); }, 600000));
    {
        auto list = LockItemList();
        for (const MediaItemRef& item : list->items) {
            EXPECT_EQ(nullptr, item->picture) << "an item holds no fitted picture";
            EXPECT_TRUE(FindRowState(*item)->hasPicture)
                << item->fileName << ": picture \"" << item->thumbPath << "\" of " << ReadFileSize(item->thumbPath)
                << " bytes, duration \"" << item->duration << "\", timed out " << item->probeTimedOut;
        }
    }
    EXPECT_LE(window_->FileRowSource()->KeptPictureCount(), FileRows::kKeptPictures);
    // The first rows' pictures have left the cache: scrolled back into view, they are fitted again.
    ScrollTo(kCopies * FileRows::kRowHeight);
    ScrollTo(0);
    auto previewsShown = [&] {
        for (CControlUI* row : FileList()->GetList()->ShownRows()) {
            const MediaItem* item = ItemOfRow(row);
            const std::string preview = static_cast<CButtonUI*>(Sub(row, "btnPreview"))->GetForeImage();
            if (!item || preview != "file='" + item->thumbPath + "' dest='0,6,139,84'") return false;
        }
        return true;
    };
    ASSERT_TRUE(PumpUntil(previewsShown, 30000));
    EXPECT_LE(window_->FileRowSource()->KeptPictureCount(), FileRows::kKeptPictures);
    Render("rows-previews-fitted-again");
}

}  // namespace
