// A whole conversion run through the window with the real ffmpeg.exe: each row goes from
// waiting to converting to converted, a broken source ends failed with its reason, the run
// ends with the elapsed time and the failures, and the output folder is opened; a run stopped
// in the middle leaves no converter and no partial output behind.
#include <windows.h>

#include "AppConfig.h"
#include "Catalog.h"
#include "DialogDriver.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "RunRows.h"
#include "TempFolder.h"
#include "Utf8.h"

namespace {

class ConversionRun : public MainWindowFixture {};

// Saves the first AVI preset of the catalogue as the chosen one, so that outputs never collide
// with the sources.
bool ChooseAviPreset() {
    CategoryList categories;
    PresetList presets;
    LoadCatalog(categories, presets);
    for (const auto& preset : presets) {
        std::string title;
        FindCategoryTitle(categories, preset->categoryId, title);
        if (title == "AVI") {
            GetAppConfig()->cattabindex = 0;
            GetAppConfig()->catleftindex = preset->categoryId;
            GetAppConfig()->catrightindex = preset->presetId;
            return true;
        }
    }
    return false;
}

TEST_F(ConversionRun, RowsGoFromWaitingToConvertedOrFailedAndTheRunReportsBoth) {
    ASSERT_TRUE(MakeClip(output_.File("one.mp4"), 320, 240));
    ASSERT_TRUE(MakeClip(output_.File("two.mp4"), 320, 240));
    ASSERT_TRUE(WriteTextFile(output_.File("broken.mp4"), "this is no media file"));
    GetAppConfig()->savepath = output_.File("out\\");
    CreateDirectoryW(Utf8ToWide(output_.File("out")).c_str(), nullptr);
    ASSERT_TRUE(ChooseAviPreset());
    OpenWindow();
    CListUI* list = FileList();
    Drop({output_.File("one.mp4"), output_.File("broken.mp4"), output_.File("two.mp4")});
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 3 && Status() == "共导入 3 个文件"; }));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(static_cast<UINT_PTR>(kRowWaiting), ProgressOf(list, row)->GetTag());
    // The probes first, so that the rows show what the user sees before pressing start.
    ASSERT_TRUE(PumpUntil([&] {
        return list->GetManager()->FindSubControlByName(list->GetItemAt(2), "lblSrcTime")->GetText() != "00:05:12";
    }));

    Click("btnStart");
    // No second run can be asked for: until the run has begun the button is disabled, then it
    // is the stop button.
    EXPECT_TRUE(!Find("btnStart")->IsEnabled() || Find("btnStart")->GetText() == "停止转换");
    ASSERT_TRUE(PumpUntil([&] { return ProgressOf(list, 0)->GetTag() == kRowConverting; }));
    const std::string converting = ProgressOf(list, 0)->GetText();
    EXPECT_TRUE(converting == "转换中" || converting.back() == '%') << converting;
    EXPECT_EQ(RowProgressColor(kRowConverting), ProgressOf(list, 0)->GetTextColor());
    // During the run the start button stops it.
    EXPECT_TRUE(Find("btnStart")->IsEnabled());
    EXPECT_EQ("停止转换", Find("btnStart")->GetText());
    EXPECT_FALSE(Find("cmbConverTo")->IsEnabled());
    EXPECT_FALSE(Find("btnSelSavePath")->IsEnabled());
    EXPECT_FALSE(Find("btnClear")->IsVisible());
    EXPECT_FALSE(Find("btnDel")->IsVisible());
    Render("05-converting");

    // The whole run's line on the way: done files and percent only move forward.
    std::vector<std::string> batchLines;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::string now = Status();
            if (now.rfind("正在转换 ", 0) == 0 && (batchLines.empty() || batchLines.back() != now)) {
                batchLines.push_back(now);
            }
            return now.find("转换结束") == 0;
        },
        180000));
    int lastDone = 0, lastPercent = 0;
    for (const std::string& line : batchLines) {
        int done = -1, total = -1, percent = -1;
        ASSERT_TRUE(ParseBatchLine(line, &done, &total, &percent)) << line;
        EXPECT_EQ(3, total) << line;
        EXPECT_GE(done, lastDone) << line;
        EXPECT_GE(percent, lastPercent) << line;
        lastDone = done;
        lastPercent = percent;
    }
    EXPECT_EQ(TaskbarMode::kNone, window_->Taskbar().Shown().mode) << "the taskbar still shows the ended run";
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    EXPECT_EQ("转换完成", ProgressOf(list, 0)->GetText());
    EXPECT_EQ(RowProgressColor(kRowConverted), ProgressOf(list, 0)->GetTextColor());
    EXPECT_EQ("转换完成，点击打开目录", ProgressOf(list, 0)->GetToolTip());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 2)->GetTag());
    CButtonUI* failed = ProgressOf(list, 1);
    EXPECT_EQ(static_cast<UINT_PTR>(kRowFailed), failed->GetTag());
    EXPECT_EQ("转换失败：Invalid data found when processing input", failed->GetText());
    EXPECT_FALSE(failed->GetToolTip().empty());
    EXPECT_EQ(1, window_->FailedInRun());

    const std::string status = Status();
    // Not "all done" when a row failed.
    EXPECT_EQ(0u, status.find("转换结束：成功 2 个，失败 1 个，用时：")) << status;
    ASSERT_FALSE(shellCalls_.empty());
    EXPECT_EQ("open", shellCalls_.back().verb);
    EXPECT_EQ(output_.File("out\\"), shellCalls_.back().file);
    EXPECT_EQ(SW_SHOW, shellCalls_.back().show);
    EXPECT_TRUE(FileExists(output_.File("out\\one.AVI")) || FileExists(output_.File("out\\one.avi")));
    EXPECT_TRUE(Find("btnStart")->IsEnabled());
    EXPECT_EQ("开始转换", Find("btnStart")->GetText());
    EXPECT_TRUE(Find("btnClear")->IsVisible());
    EXPECT_TRUE(Find("btnSelSavePath")->IsEnabled());
    Render("06-finished-one-failure");

    // The buttons' clicks: the file and the failure's reason, the converted row's folder.
    Click(window_->GetHWND(), failed);
    EXPECT_EQ("broken.mp4：" + failed->GetToolTip(), Status());
    EXPECT_EQ("Invalid data found when processing input", failed->GetToolTip());
    const size_t calls = shellCalls_.size();
    Click(window_->GetHWND(), ProgressOf(list, 0));
    ASSERT_EQ(calls + 1, shellCalls_.size());
    EXPECT_EQ("explorer.exe", shellCalls_.back().file);
    EXPECT_EQ(output_.File("out\\"), shellCalls_.back().parameters);
}

TEST_F(ConversionRun, StopEndsTheRunAndANewStartConvertsOnlyWhatWasLeft) {
    const std::vector<std::string> sources = {output_.File("short.mp4"), output_.File("long one.mp4"),
                                              output_.File("long two.mp4")};
    ASSERT_TRUE(MakeClip(sources[0], 160, 120, 1));
    ASSERT_TRUE(MakeClip(sources[1], 320, 240, 90));
    ASSERT_TRUE(MakeClip(sources[2], 320, 240, 90));
    std::vector<std::string> before;
    for (const std::string& source : sources) before.push_back(ReadWholeFile(source));
    const std::string out = output_.File("out\\");
    GetAppConfig()->savepath = out;
    CreateDirectoryW(Utf8ToWide(out).c_str(), nullptr);
    GetAppConfig()->maxthread = 1;
    ASSERT_TRUE(ChooseAviPreset());
    OpenWindow();
    CListUI* list = FileList();
    Drop(sources);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 3 && Status() == "共导入 3 个文件"; }));

    Click("btnStart");
    // Stop while the second file converts, once its converter has said how far it is.
    ASSERT_TRUE(PumpUntil(
        [&] { return ProgressOf(list, 1)->GetTag() == kRowConverting && ProgressOf(list, 1)->GetText().back() == '%'; },
        120000));
    EXPECT_EQ("停止转换", Find("btnStart")->GetText());
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("已停止", 0) == 0; }, 30000));
    // An ended process may still be listed for a moment; within 2 s none is left.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return RunningChildrenOf(TestBinaryFolder() + "ffmpeg.exe") +
                       RunningChildrenOf(program_.File("ffmpeg.exe")) ==
                   0;
        },
        2000))
        << "a converter outlived the stop";
    EXPECT_EQ("已停止：完成 1 个，失败 0 个，未转换 2 个", Status());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    EXPECT_EQ("已停止", ProgressOf(list, 1)->GetText());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowWaiting), ProgressOf(list, 2)->GetTag());
    EXPECT_TRUE(FileExists(out + "short.AVI") || FileExists(out + "short.avi"));
    EXPECT_FALSE(FileExists(out + "long one.AVI")) << "the stopped conversion's partial output stayed";
    EXPECT_FALSE(FileExists(out + "long two.AVI"));
    const std::string finished = ReadWholeFile(out + "short.AVI");
    // Clicking a stopped row does nothing.
    const std::string status = Status();
    Click(window_->GetHWND(), ProgressOf(list, 1));
    EXPECT_EQ(status, Status());
    EXPECT_EQ("开始转换", Find("btnStart")->GetText());
    Render("07-stopped");

    // Start again: only what the stop left is converted, and no numbered copy appears.
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().find("全部转换完成") == 0; }, 300000));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, row)->GetTag());
    EXPECT_EQ(finished, ReadWholeFile(out + "short.AVI")) << "a finished output was replaced";
    EXPECT_EQ(3u, CountFiles(out + "*.AVI")) << "the outputs are one per source";
    EXPECT_FALSE(FileExists(out + "short (1).AVI"));
    for (size_t i = 0; i < sources.size(); ++i) EXPECT_EQ(before[i], ReadWholeFile(sources[i])) << sources[i];
}

TEST_F(ConversionRun, StartWithAnEmptyListShowsTheNoticeAndStartsNothing) {
    OpenWindow();
    std::string text;
    {
        DialogDriver driver([&](HWND box) {
            wchar_t buffer[256] = {};
            GetDlgItemTextW(box, 0xFFFF, buffer, 256);
            text = WideToUtf8(buffer);
            ClickDialogButton(box, IDOK);
        });
        Click("btnStart");
        // The box is answered from the driver's thread; the click returns once it has closed.
        EXPECT_TRUE(
            PumpUntil([&] { return driver.Found() && !FindThreadWindow(GetCurrentThreadId(), "#32770"); }, 30000));
    }
    EXPECT_EQ("请先添加需要转换的文件!", text);
    EXPECT_EQ(0u, window_->RunningThreads());
    EXPECT_TRUE(Find("btnStart")->IsEnabled());
}

}  // namespace
