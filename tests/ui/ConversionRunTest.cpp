// A whole conversion run through the window with the real ffmpeg.exe: each row goes from
// waiting to converting to converted, a broken source ends failed with its reason, the run
// ends with the elapsed time and the failures, and the output folder is opened.
#include "AppConfig.h"
#include "Catalog.h"
#include "DialogDriver.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"

namespace {

class ConversionRun : public MainWindowFixture {};

CButtonUI* ProgressOf(CListUI* list, int row) {
    return static_cast<CButtonUI*>(list->GetManager()->FindSubControlByName(list->GetItemAt(row), "lblProgress"));
}

TEST_F(ConversionRun, RowsGoFromWaitingToConvertedOrFailedAndTheRunReportsBoth) {
    ASSERT_TRUE(MakeClip(output_.File("one.mp4"), 320, 240));
    ASSERT_TRUE(MakeClip(output_.File("two.mp4"), 320, 240));
    ASSERT_TRUE(WriteTextFile(output_.File("broken.mp4"), "this is no media file"));
    GetAppConfig()->savepath = output_.File("out\\");
    CreateDirectoryA(output_.File("out").c_str(), nullptr);
    // The saved choice: AVI, so that the outputs never collide with the sources.
    CategoryList categories;
    PresetList presets;
    LoadCatalog(categories, presets);
    const EncParamInfo* avi = nullptr;
    for (const auto& preset : presets) {
        std::string title;
        FindCategoryTitle(categories, preset->categoryId, title);
        if (title == "AVI" && !avi) avi = preset.get();
    }
    ASSERT_NE(nullptr, avi);
    GetAppConfig()->cattabindex = 0;
    GetAppConfig()->catleftindex = avi->categoryId;
    GetAppConfig()->catrightindex = avi->presetId;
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
    // No second run can be asked for before this one has begun.
    EXPECT_FALSE(Find("btnStart")->IsEnabled());
    ASSERT_TRUE(PumpUntil([&] { return ProgressOf(list, 0)->GetTag() == kRowConverting; }));
    EXPECT_EQ("正在转换...", ProgressOf(list, 0)->GetText());
    EXPECT_EQ(222934u, ProgressOf(list, 0)->GetTextColor());
    EXPECT_FALSE(Find("cmbConverTo")->IsEnabled());
    EXPECT_FALSE(Find("btnClear")->IsVisible());
    EXPECT_FALSE(Find("btnDel")->IsVisible());
    Render("05-converting");

    ASSERT_TRUE(PumpUntil([&] { return Status().find("全部转换完成") == 0; }, 180000));
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    EXPECT_EQ("转换完成", ProgressOf(list, 0)->GetText());
    EXPECT_EQ(32768u, ProgressOf(list, 0)->GetTextColor());
    EXPECT_EQ("转换完成，点击打开目录", ProgressOf(list, 0)->GetToolTip());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 2)->GetTag());
    CButtonUI* failed = ProgressOf(list, 1);
    EXPECT_EQ(static_cast<UINT_PTR>(kRowFailed), failed->GetTag());
    EXPECT_EQ("转换失败", failed->GetText());
    EXPECT_FALSE(failed->GetToolTip().empty());
    EXPECT_EQ(1, window_->FailedInRun());

    const std::string status = Status();
    EXPECT_EQ(0u, status.find("全部转换完成，用时：")) << status;
    EXPECT_NE(std::string::npos, status.find(" s，失败 1 个")) << status;
    ASSERT_FALSE(shellCalls_.empty());
    EXPECT_EQ("open", shellCalls_.back().verb);
    EXPECT_EQ(output_.File("out\\"), shellCalls_.back().file);
    EXPECT_EQ(SW_SHOW, shellCalls_.back().show);
    EXPECT_TRUE(FileExists(output_.File("out\\one.AVI")) || FileExists(output_.File("out\\one.avi")));
    EXPECT_TRUE(Find("btnStart")->IsEnabled());
    EXPECT_TRUE(Find("btnClear")->IsVisible());
    Render("06-finished-one-failure");

    // The buttons' clicks: the failure's reason, the converted row's folder.
    Click(window_->GetHWND(), failed);
    EXPECT_EQ(failed->GetToolTip(), Status());
    const size_t calls = shellCalls_.size();
    Click(window_->GetHWND(), ProgressOf(list, 0));
    ASSERT_EQ(calls + 1, shellCalls_.size());
    EXPECT_EQ("explorer.exe", shellCalls_.back().file);
    EXPECT_EQ(output_.File("out\\"), shellCalls_.back().parameters);
}

TEST_F(ConversionRun, StartWithAnEmptyListShowsTheNoticeAndStartsNothing) {
    OpenWindow();
    std::string text;
    {
        DialogDriver driver([&](HWND box) {
            char buffer[256] = {};
            GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
            text = buffer;
            ClickDialogButton(box, IDOK);
        });
        Click("btnStart");
        PumpUntil([&] { return driver.Found(); }, 30000);
        PumpFor(300);
    }
    EXPECT_EQ("请先添加需要转换的文件!", text);
    EXPECT_EQ(0u, window_->RunningThreads());
    EXPECT_TRUE(Find("btnStart")->IsEnabled());
}

}  // namespace
