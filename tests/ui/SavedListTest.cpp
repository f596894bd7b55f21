// The list that outlives the program, through the real main window and the fake converter: a
// window closed with rows left offers them back at the next start, with their states; taking
// them back continues where the run stopped, declining leaves an empty list and nothing to
// offer again; a list left by a crash comes back with its interrupted row waiting and that
// row's partial output gone.
#include <windows.h>

#include <string>
#include <vector>

#include "AppConfig.h"
#include "Catalog.h"
#include "DialogDriver.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "OutputReservation.h"
#include "RunRows.h"
#include "SavedListFile.h"
#include "SavedListKeeper.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

class SavedListWindow : public MainWindowFixture {
protected:
    SavedListWindow() : MainWindowFixture(ToolKind::kFake) {}
    void SetUp() override {
        MainWindowFixture::SetUp();
        keepSavedList_ = true;
        out_ = output_.File("out\\");
        CreateDirectoryW(Utf8ToWide(out_).c_str(), nullptr);
        GetAppConfig()->savepath = out_;
        GetAppConfig()->maxthread = 1;
    }
    std::string Source(const std::string& name, const std::string& directives = std::string()) {
        const std::string path = output_.File(name);
        EXPECT_TRUE(WriteTextFile(path, "source"));
        EXPECT_TRUE(WriteTextFile(path + ".fake", directives));
        return path;
    }
    // Opens a window that finds a kept list and answers its question; the question's text.
    std::string OpenAnswering(int answer) {
        std::string question;
        DialogDriver driver([&](HWND box) {
            wchar_t text[256] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 256);
            question = WideToUtf8(text);
            ClickDialogButton(box, answer);
        });
        OpenWindow();
        EXPECT_TRUE(PumpUntil([&] { return driver.Found(); }, 30000));
        return question;
    }
    std::string Output(const std::string& title) { return out_ + title + "." + currentPreset.categoryTitle; }

    std::string out_;
};

TEST_F(SavedListWindow, ClosedWithRowsLeftTheListComesBackAndTheRunContinues) {
    const std::vector<std::string> sources = {Source("one.avi", "convert-sleep=800\n"), Source("two.avi"),
                                              Source("three.avi")};
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Drop(sources);
    CListUI* list = FileList();
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 3 && Status() == "共导入 3 个文件"; }));
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return ProgressOf(list, 0)->GetTag() == kRowConverting; }));
    window_->StopAfterCurrent();
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("已停止", 0) == 0; }));
    // Closing asks nothing: the list is kept for the next start.
    CloseWindow();
    EXPECT_FALSE(quitSeen_);

    EXPECT_EQ("上次还有 2 个文件未完成转换，是否恢复列表？", OpenAnswering(IDYES));
    list = FileList();
    ASSERT_EQ(3, list->GetCount());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowWaiting), ProgressOf(list, 1)->GetTag());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowWaiting), ProgressOf(list, 2)->GetTag());
    const std::string first = ReadWholeFile(Output("one"));
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("全部转换完成", 0) == 0; })) << Status();
    EXPECT_EQ(first, ReadWholeFile(Output("one"))) << "the converted row was converted again";
    EXPECT_TRUE(FileExists(Output("two")));
    EXPECT_TRUE(FileExists(Output("three")));
    EXPECT_EQ(3u, CountFiles(out_ + "*." + currentPreset.categoryTitle)) << "numbered copies appeared";

    // Everything converted: a normal close keeps nothing to offer.
    CloseWindow();
    EXPECT_FALSE(SavedListFile(savedLists_.Path()).Load().found);
}

TEST_F(SavedListWindow, DecliningLeavesAnEmptyListAndNothingToOfferAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    Drop({Source("left.avi")});
    ASSERT_TRUE(PumpUntil([&] { return FileList()->GetCount() == 1 && Status() == "共导入 1 个文件"; }));
    CloseWindow();
    EXPECT_EQ("上次还有 1 个文件未完成转换，是否恢复列表？", OpenAnswering(IDNO));
    EXPECT_EQ(0, FileList()->GetCount());
    CloseWindow();
    EXPECT_FALSE(SavedListFile(savedLists_.Path()).Load().found);
}

TEST_F(SavedListWindow, AListLeftByACrashBringsTheInterruptedRowBackWaitingWithoutItsPartialOutput) {
    // What a crash leaves: the list as last saved, with one row converting and its partial output.
    const std::string converted = Source("done.avi"), interrupted = Source("cut.avi"), waiting = Source("next.avi");
    const std::string partial = out_ + "cut.MP4", stranger = out_ + "next.MP4", whole = out_ + "done.MP4";
    {
        SavedListKeeper keeper(savedLists_.Path());
        std::vector<MediaItemRef> items;
        for (const std::string& path : {converted, interrupted, waiting}) {
            auto item = std::make_shared<MediaItem>();
            item->filePath = path;
            item->fileName = path.substr(path.rfind('\\') + 1);
            items.push_back(AppendItem(item, false));
            InsertItemRow(items.back().get());
        }
        ASSERT_TRUE(WriteTextFile(whole, "whole"));
        OutputReservation made = OutputReservation::Take(out_, "cut", ".MP4",
                                                         interrupted, [](const std::string&) { return false; }, true);
        ASSERT_TRUE(made.Reserved());
        // The converter writes into the file the program made (the same file, not a new one).
        {
            UniqueHandle file(CreateFileW(Utf8ToWide(partial).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file.Get(), "partial", 7, &written, nullptr));
        }
        // A file the program did not make, where the waiting row's output would go.
        ASSERT_TRUE(WriteTextFile(stranger, "someone else's"));
        {
            auto list = LockItemList();
            items[0]->queueState = QueueState::kDone;
            items[0]->convertOutcome = ConvertOutcome::kSucceeded;
            items[0]->outputPath = whole;
            items[1]->queueState = QueueState::kClaimed;
            items[1]->outputPath = partial;
        }
        NoteMadeOutput(items[1].get(), {partial, made.Identity()});
        keeper.ChoosePreset(currentPreset);
        ASSERT_TRUE(keeper.SaveIfDue());
        keeper.WaitForWriter();
        ClearItems();
    }

    EXPECT_EQ("上次还有 2 个文件未完成转换，是否恢复列表？", OpenAnswering(IDYES));
    CListUI* list = FileList();
    ASSERT_EQ(3, list->GetCount());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowWaiting), ProgressOf(list, 1)->GetTag());
    EXPECT_FALSE(FileExists(partial)) << "the interrupted row's partial output stayed";
    EXPECT_EQ("someone else's", ReadWholeFile(stranger)) << "a file the program did not make was touched";
    EXPECT_EQ("whole", ReadWholeFile(whole));
}

}  // namespace
