// How a file row reads: every state colour of the progress button keeps a contrast of at least
// 4.5:1 against each background the list gives a row, and an audio preset's bit rate sits under
// a caption that says bit rate.
#include <gtest/gtest.h>

#include <cmath>

#include "Catalog.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"

namespace {

// Relative luminance of a 0x..RRGGBB colour, as the contrast guideline defines it.
double Luminance(DWORD color) {
    auto channel = [](DWORD value) {
        const double c = static_cast<double>(value & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color >> 16) + 0.7152 * channel(color >> 8) + 0.0722 * channel(color);
}

double Contrast(DWORD a, DWORD b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ItemRowLook : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        OpenWindow();
        item_.fileName = "clip.mp3";
        preset_.tabIndex = kTabAudio;
        preset_.categoryTitle = "MP3";
        preset_.resolution = "192kbps";
        controls_ = BuildItemRowControls(window_->PaintManager());
        ASSERT_NE(nullptr, controls_.row);
        ASSERT_NE(nullptr, controls_.lblProgress);
        ShowItemOnRow(controls_, item_, preset_);
        view_ = &controls_;
    }
    void TearDown() override {
        delete controls_.row;
        MainWindowFixture::TearDown();
    }

    MediaItem item_;
    EncParamInfo preset_;
    ItemRowControls controls_;
    const ItemRowControls* view_ = nullptr;
};

TEST_F(ItemRowLook, EveryStateColourReadsOnEveryRowBackground) {
    CListUI* list = FileList();
    const TListInfoUI* info = list->GetListInfo();
    const DWORD backgrounds[] = {list->GetBkColor(), info->dwSelectedBkColor, info->dwHotBkColor};
    struct State {
        RowProgress progress;
        const char* text;
    } states[] = {{kRowWaiting, ""},
                  {kRowConverting, "转换中"},
                  {kRowConverted, "转换完成"},
                  {kRowFailed, "转换失败：reason"},
                  {kRowStoppedByUser, "已停止：reason"}};
    // A new row's button, before any state, has the layout's colour.
    for (DWORD background : backgrounds) {
        EXPECT_GE(Contrast(view_->lblProgress->GetTextColor(), background), 4.5) << std::hex << background;
    }
    for (const State& state : states) {
        ShowRowProgress(*view_, state.progress, "reason");
        EXPECT_EQ(state.text, view_->lblProgress->GetText());
        EXPECT_EQ(state.progress, view_->lblProgress->GetTag());
        const DWORD color = view_->lblProgress->GetTextColor();
        EXPECT_EQ(RowProgressColor(state.progress), color & 0x00FFFFFF);
        for (DWORD background : backgrounds) {
            EXPECT_GE(Contrast(color, background), 4.5)
                << state.text << " " << std::hex << color << " on " << background;
        }
    }
}

TEST_F(ItemRowLook, AFailedRowSaysWhyOnTheRowAndInItsTooltip) {
    const int layoutWidth = view_->lblProgress->GetFixedWidth();
    struct Case {
        RowProgress progress;
        const char* reason;
        const char* text;
        bool wider;
    } cases[] = {
        {kRowFailed, "文件为空", "转换失败：文件为空", true},
        {kRowFailed, "Invalid data found when processing input",
         "转换失败：Invalid data found when processing input", true},
        {kRowFailed, "", "转换失败", false},
        // A stop says so once.
        {kRowStoppedByUser, "已停止", "已停止", false},
        {kRowStoppedByUser, "转换无响应", "已停止：转换无响应", true},
        {kRowConverted, "", "转换完成", false},
        {kRowWaiting, "", "", false},
    };
    for (const Case& c : cases) {
        ShowRowProgress(*view_, c.progress, c.reason);
        EXPECT_EQ(c.text, view_->lblProgress->GetText()) << c.text;
        if (c.progress == kRowFailed || c.progress == kRowStoppedByUser) {
            EXPECT_EQ(c.reason, view_->lblProgress->GetToolTip()) << c.text;
        }
        const int width = view_->lblProgress->GetFixedWidth();
        if (c.wider) {
            EXPECT_GT(width, layoutWidth) << c.text;
            EXPECT_LE(width, kReasonWidth) << c.text;
        } else {
            EXPECT_EQ(layoutWidth, width) << c.text << ": a row without a reason keeps the layout's width";
        }
    }
}

TEST_F(ItemRowLook, AnAudioPresetsRowShowsItsBitRateUnderABitRateCaption) {
    EXPECT_EQ(kBitrateCaption, view_->lblDstResChannel->GetText());
    EXPECT_EQ("192kbps", view_->lblDstReslution->GetText());
    EncParamInfo video;
    video.tabIndex = kTabVideo;
    video.categoryTitle = "MP4";
    ShowPresetOnRow(*view_, video, true);
    EXPECT_EQ("分辨率: ", view_->lblDstResChannel->GetText());
    EXPECT_EQ("同原文件", view_->lblDstReslution->GetText());
    ShowPresetOnRow(*view_, preset_, true);
    EXPECT_EQ(kBitrateCaption, view_->lblDstResChannel->GetText());
}

}  // namespace
