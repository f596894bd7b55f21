// The file list through real drops: rows appear and fill with the probe's duration, size
// and a fitted preview; duplicates are refused; folders are searched; a picture the toolkit
// cannot read is shown from its bitmap copy; rows removed while their probe runs are freed
// only once the probe has reported.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "CommandLineFiles.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "PreviewPicture.h"
#include "ProbePool.h"
#include "ProcessCensus.h"
#include "TextChars.h"
#include "Utf8.h"

namespace {

class MainWindowFiles : public MainWindowFixture {};

CControlUI* RowControl(CListUI* list, int row, const char* name) {
    CControlUI* at = list->GetItemAt(row);
    return at ? list->GetManager()->FindSubControlByName(at, name) : nullptr;
}

std::string PreviewOf(CListUI* list, int row) {
    auto* preview = static_cast<CButtonUI*>(RowControl(list, row, "btnPreview"));
    return preview ? preview->GetForeImage() : std::string();
}

TEST_F(MainWindowFiles, DroppedFilesAndFoldersBecomeProbedRowsWithFittedPreviews) {
    ASSERT_TRUE(MakeClip(output_.File("wide.mp4"), 1920, 1080));
    ASSERT_TRUE(MakeClip(output_.File("tall.mp4"), 480, 640));
    CreateDirectoryW(Utf8ToWide(output_.File("folder")).c_str(), nullptr);
    CreateDirectoryW(Utf8ToWide(output_.File("folder\\sub")).c_str(), nullptr);
    ASSERT_TRUE(MakeClip(output_.File("folder\\sub\\deep.mp4"), 320, 240));
    ASSERT_TRUE(WriteTextFile(output_.File("folder\\README"), "no extension, not imported"));
    OpenWindow();
    CListUI* list = FileList();

    Drop({output_.File("wide.mp4"), output_.File("tall.mp4")});
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 2 && Status() == "共导入 2 个文件"; }));
    EXPECT_FALSE(Find("centerGuide")->IsVisible());
    EXPECT_TRUE(list->IsVisible());
    EXPECT_EQ("wide.mp4", RowControl(list, 0, "lblName")->GetText());
    EXPECT_EQ("MP4", RowControl(list, 0, "lblSrcType")->GetText());
    Render("03-importing");

    ASSERT_TRUE(PumpUntil([&] { return !PreviewOf(list, 0).empty() && !PreviewOf(list, 1).empty(); }));
    struct Expected {
        int row;
        const char* size;
        const char* dest;
    } expected[] = {{0, "1920x1080", "dest='0,6,139,84'"}, {1, "480x640", "dest='36,0,103,89'"}};
    for (const Expected& e : expected) {
        EXPECT_EQ("00:00:01", RowControl(list, e.row, "lblSrcTime")->GetText().substr(0, 8));
        EXPECT_EQ(RowControl(list, e.row, "lblSrcTime")->GetText(), RowControl(list, e.row, "lblDstTime")->GetText());
        EXPECT_EQ(e.size, RowControl(list, e.row, "lblSrcReslution")->GetText());
        const std::string preview = PreviewOf(list, e.row);
        EXPECT_NE(std::string::npos, preview.find(e.dest)) << preview;
        EXPECT_EQ(0u, preview.find("file='")) << preview;
    }
    Render("04-probed");

    Drop({output_.File("wide.mp4")});
    ASSERT_TRUE(PumpUntil([&] { return Status() == "未导入任何文件，请重新选择文件"; }));
    EXPECT_EQ(2, list->GetCount());

    Drop({output_.File("folder")});
    ASSERT_TRUE(PumpUntil([&] { return Status() == "共导入 1 个文件"; }));
    ASSERT_EQ(3, list->GetCount());
    EXPECT_EQ("deep.mp4", RowControl(list, 2, "lblName")->GetText());

    Click("btnClear");
    EXPECT_EQ(0, list->GetCount());
    EXPECT_TRUE(Find("centerGuide")->IsVisible());
    EXPECT_FALSE(list->IsVisible());
}

TEST_F(MainWindowFiles, APictureTheToolkitCannotReadIsShownFromItsBitmapCopy) {
    ASSERT_TRUE(MakeClip(output_.File("clip.mp4"), 640, 480));
    SetPictureReader([](const std::string& path) -> std::shared_ptr<SkinImage> {
        if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") return nullptr;
        return CRenderEngine::LoadSkinImage(path);
    });
    OpenWindow();
    CListUI* list = FileList();
    Drop({output_.File("clip.mp4")});
    const bool shown = PumpUntil([&] { return list->GetCount() == 1 && !PreviewOf(list, 0).empty(); });
    SetPictureReader(nullptr);
    ASSERT_TRUE(shown);
    MediaItem* item = ItemOfRow(list->GetItemAt(0));
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(".bmp", item->thumbPath.substr(item->thumbPath.size() - 4));
    EXPECT_TRUE(FileExists(item->thumbPath));
    EXPECT_EQ("file='" + item->thumbPath + "' dest='10,0,129,89'", PreviewOf(list, 0));
    ASSERT_EQ(1u, item->pictureFiles.size());
    const std::string picture = item->pictureFiles[0];
    const std::string bitmap = item->thumbPath;
    Click("btnClear");
    // The files go on a thread of their own, so that clearing thousands holds nothing up.
    EXPECT_TRUE(PumpUntil([&] { return !FileExists(picture) && !FileExists(bitmap); }, 10000));
}

class MainWindowSlowProbe : public MainWindowFixture {
protected:
    MainWindowSlowProbe() : MainWindowFixture(ToolKind::kFake) {}
};

TEST_F(MainWindowSlowProbe, RowsRemovedWhileTheirProbeRunsFreeTheItemOnlyAfterItsReport) {
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        ASSERT_TRUE(WriteTextFile(output_.File(name), "media"));
        ASSERT_TRUE(WriteTextFile(output_.File(name) + ".fake", "probe-sleep=2500\n"));
    }
    OpenWindow();
    CListUI* list = FileList();
    Drop({output_.File("a.mp4"), output_.File("b.mp4"), output_.File("c.mp4")});
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 3; }));

    std::vector<std::weak_ptr<MediaItem>> items;
    for (int row = 0; row < 3; ++row) items.push_back(ItemOfRow(list->GetItemAt(row))->weak_from_this());
    // The pool has at least two workers: the first two probes run.
    ASSERT_TRUE(PumpUntil([&] { return items[1].lock()->probeState.load() == ProbeState::kRunning; }));

    // 移除选中项 works also while the import runs.
    ASSERT_TRUE(Find("btnDel")->IsEnabled());
    list->SelectItem(1);
    Click("btnDel");
    EXPECT_EQ(2, list->GetCount());
    EXPECT_EQ("a.mp4", RowControl(list, 0, "lblName")->GetText());
    EXPECT_EQ("c.mp4", RowControl(list, 1, "lblName")->GetText());
    EXPECT_EQ(1u, window_->RemovedItemsWaiting());
    EXPECT_FALSE(items[1].expired()) << "its probe still holds it";
    {
        auto listed = LockItemList();
        EXPECT_EQ(2u, listed->items.size());  // the removed one is no longer listed
        EXPECT_EQ(2u, listed->rows.size());   // and no conversion will take it
    }
    const bool thirdQueued = items[2].lock()->probeState.load() == ProbeState::kQueued;
    Click("btnClear");
    EXPECT_EQ(thirdQueued ? 2u : 3u, window_->RemovedItemsWaiting());
    if (thirdQueued) {
        EXPECT_TRUE(items[2].expired()) << "a queued probe is dropped with its row";
    }
    EXPECT_TRUE(Find("centerGuide")->IsVisible());

    ASSERT_TRUE(PumpUntil([&] { return window_->RemovedItemsWaiting() == 0; }));
    for (const auto& item : items) EXPECT_TRUE(item.expired()) << "freed once its report was handled";
    auto listed = LockItemList();
    EXPECT_TRUE(listed->items.empty());
    EXPECT_TRUE(listed->rows.empty());
}

// Names that no code page holds together (Hangul, emoji beyond the basic plane, Latin with
// accents) reach the rows exactly as the file system spells them.
TEST_F(MainWindowFiles, DroppedFilesWithAnyCharacterBecomeRowsNamedExactly) {
    const std::vector<std::string> names = {"봄날.mp4", "🎬 party 🎉.mp4", "Ñandú en la pampa.mp4", "plain.mp4"};
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(output_.File(name));
        HANDLE file =
            CreateFileW(Utf8ToWide(paths.back()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << name;
        DWORD written = 0;
        WriteFile(file, "media", 5, &written, nullptr);
        CloseHandle(file);
    }
    OpenWindow();
    CListUI* list = FileList();
    Drop(paths);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 4 && Status() == "共导入 4 个文件"; })) << Status();
    for (int row = 0; row < 4; ++row) EXPECT_EQ(names[row], RowControl(list, row, "lblName")->GetText()) << row;
    {
        auto items = LockItemList();
        ASSERT_EQ(4u, items->rows.size());
        for (size_t row = 0; row < 4; ++row) EXPECT_EQ(paths[row], items->rows[row]->filePath) << row;
    }
    Render("unicode-names");
}

// Creates count empty files "f0000.mp4"... in folder.
void MakeEmptyFiles(const std::string& folder, int count) {
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\f%04d.mp4", i);
        HANDLE file =
            CreateFileW(Utf8ToWide((folder + name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
    }
}

// Items the list holds against the rows the window shows, once imports and probes are over.
void ExpectItemsMatchRows(CListUI* list) {
    std::vector<MediaItem*> rows;
    {
        auto items = LockItemList();
        EXPECT_EQ(static_cast<size_t>(list->GetCount()), items->items.size());
        rows = items->rows;
    }
    // Each row shows its item, also those off screen (shown on request by the list's spare row).
    EXPECT_EQ(static_cast<size_t>(list->GetCount()), rows.size());
    for (int row = 0; row < list->GetCount() && row < static_cast<int>(rows.size()); ++row) {
        EXPECT_EQ(rows[row], ItemOfRow(list->GetItemAt(row))) << row;
    }
}

class MainWindowOverlappingImports : public MainWindowFixture {
protected:
    MainWindowOverlappingImports() : MainWindowFixture(ToolKind::kFake) {}

    // Drops a large folder and, while it is imported, a single file; calls act on the window
    // again and again until both imports have ended.
    void DropTwoAndRepeat(const std::function<void()>& act) {
        MakeEmptyFiles(output_.File("big"), 800);
        ASSERT_TRUE(WriteTextFile(output_.File("single.mp4"), "media"));
        OpenWindow();
        Drop({output_.File("big")});
        // A fast import may be over before the first look: then its rows are there.
        ASSERT_TRUE(PumpUntil([&] { return window_->RunningThreads() > 0 || FileList()->GetCount() > 0; }));
        Drop({output_.File("single.mp4")});
        int acts = 0;
        ASSERT_TRUE(PumpUntil(
            [&] {
                act();
                ++acts;
                // While one import still runs, the other's end leaves 添加文件 off; 清空 stays on.
                // (Not the thread count: an import that has sent its end is a thread until it
                // is joined, and the catalogue and encoder threads count too.)
                if (window_->RunningImports() == 1) {
                    EXPECT_FALSE(Find("btnAddFile")->IsEnabled());
                    EXPECT_TRUE(Find("btnClear")->IsEnabled());
                }
                return window_->RunningThreads() == 0;
            },
            120000));
        EXPECT_TRUE(Find("btnAddFile")->IsEnabled());
        EXPECT_GT(acts, 1);
        ASSERT_TRUE(PumpUntil([&] { return window_->RemovedItemsWaiting() == 0; }));
    }
};

TEST_F(MainWindowOverlappingImports, ClearingWhileTwoImportsRunTouchesNoFreedItem) {
    DropTwoAndRepeat([&] { window_->ClearList(); });
    ExpectItemsMatchRows(FileList());
    window_->ClearList();
    ExpectItemsMatchRows(FileList());
}

TEST_F(MainWindowOverlappingImports, ClearingWhileProbesReportTouchesNoFreedItem) {
    MakeEmptyFiles(output_.File("big"), 300);
    OpenWindow();
    // Rows arrive and their probes report while the list is cleared again and again.
    for (int round = 0; round < 3; ++round) {
        Drop({output_.File("big")});
        // A fast import may be over before the first look: then its rows are there.
        ASSERT_TRUE(PumpUntil([&] { return window_->RunningThreads() > 0 || FileList()->GetCount() > 0; }));
        int clears = 0;
        ASSERT_TRUE(PumpUntil(
            [&] {
                if (FileList()->GetCount() > 20 * (clears % 4)) {
                    window_->ClearList();
                    ++clears;
                }
                return window_->RunningThreads() == 0;
            },
            120000));
        EXPECT_GT(clears, 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return window_->RemovedItemsWaiting() == 0 && GetProbePool().Queued() == 0; }));
    ExpectItemsMatchRows(FileList());
}

TEST_F(MainWindowOverlappingImports, ABigDropIsProbedOnABoundedPoolWhileTheWindowAnswers) {
    const int kFiles = 400;
    MakeEmptyFiles(output_.File("many"), kFiles);
    OpenWindow();
    const int threadsBefore = OwnThreadCount();
    // A watcher on a thread of its own: the window answers a message throughout.
    std::atomic<bool> done{false};
    std::atomic<int> unanswered{0};
    HWND window = window_->GetHWND();
    std::thread watcher([&] {
        while (!done) {
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) ++unanswered;
            Sleep(50);
        }
    });
    Drop({output_.File("many")});
    int peakThreads = 0, peakConverters = 0;
    DWORD sampled = 0;
    const bool allProbed = PumpUntil(
        [&] {
            if (GetTickCount() - sampled >= 200) {
                sampled = GetTickCount();
                peakThreads = std::max(peakThreads, OwnThreadCount());
                peakConverters = std::max(peakConverters, OwnConverterCount());
            }
            if (FileList()->GetCount() < kFiles) return false;
            auto list = LockItemList();
            return std::all_of(list->items.begin(), list->items.end(),
                               [](const MediaItemRef& item) { return item->probeState.load() == ProbeState::kDone; });
        },
        1200000);
    done = true;
    watcher.join();
    ASSERT_TRUE(allProbed);
    EXPECT_EQ(kFiles, FileList()->GetCount());
    EXPECT_EQ(0, unanswered.load());
    const int workers = GetProbePool().Workers();
    EXPECT_GE(peakConverters, 1);
    EXPECT_LE(peakConverters, workers);
    // The pool, the import, the watcher and what the process runner and Wine keep: nothing per file.
    EXPECT_LE(peakThreads, threadsBefore + 2 * workers + 8) << "threads before " << threadsBefore;
}

TEST_F(MainWindowOverlappingImports, RemovingRowsWhileTwoImportsRunTouchesNoFreedItem) {
    DropTwoAndRepeat([&] {
        CListUI* list = FileList();
        for (int i = 0; i < 3 && list->GetCount() > 0; ++i) {
            list->SelectItem(list->GetCount() / 2);
            window_->RemoveSelectedRow();
        }
    });
    ExpectItemsMatchRows(FileList());
}

}  // namespace

namespace {

TEST(CommandLineFilesTest, ArgumentsBecomeFullPathsAndTheDeleteFormIsNone) {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    const std::string here = AddTrailingBackslash(WideToUtf8(current));
    const struct {
        const char* commandLine;
        std::vector<std::string> paths;
    } cases[] = {
        {"Tarnwick.exe", {}},
        {"\"C:\\Program Files\\Tarnwick\\Tarnwick.exe\"", {}},
        {"Tarnwick.exe C:\\v\\a.mp4 \"C:\\v\\b c.mkv\"", {"C:\\v\\a.mp4", "C:\\v\\b c.mkv"}},
        {"Tarnwick.exe \"D:\\\"", {"D:\\"}},
        // Names exactly as given: no trailing dot dropped, no device opened.
        {"Tarnwick.exe \"C:\\v\\dup.mp4.\" C:\\v\\CON.mp4", {"C:\\v\\dup.mp4.", "C:\\v\\CON.mp4"}},
        {"Tarnwick.exe 봄날.mp4 sub\\", {here + "봄날.mp4", here + "sub\\"}},
        {"Tarnwick.exe delete C:\\v\\old.mp4", {}},
        {"Tarnwick.exe DELETE C:\\v\\old.mp4", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.paths, CommandLineFiles(c.commandLine)) << c.commandLine;
}

TEST_F(MainWindowFiles, FilesAndFoldersOnTheCommandLineAreAddedAsADropIs) {
    CreateDirectoryW(Utf8ToWide(output_.File("folder")).c_str(), nullptr);
    for (const char* name : {"a.mp4", "b c.mkv", "봄날.mp4", "folder\\deep.mp4"}) {
        ASSERT_TRUE(WriteTextFile(output_.File(name), "media")) << name;
    }
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(Utf8ToWide(output_.Path()).c_str()));
    app_->InitApplication(GetModuleHandleW(nullptr), "Tarnwick.exe a.mp4 \"b c.mkv\" folder\\ 봄날.mp4", 0);
    OpenWindow();
    SetCurrentDirectoryW(previous);
    CListUI* list = FileList();
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 4 && Status() == "共导入 4 个文件"; })) << Status();
    std::set<std::string> names;
    for (int row = 0; row < 4; ++row) names.insert(RowControl(list, row, "lblName")->GetText());
    EXPECT_EQ((std::set<std::string>{"a.mp4", "b c.mkv", "deep.mp4", "봄날.mp4"}), names);
}

}  // namespace
