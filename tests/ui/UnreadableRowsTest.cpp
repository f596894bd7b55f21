// Files the converter cannot read, through the window with the real ffmpeg.exe: before the
// run their rows say "无法读取" instead of a length, and after it each says why it failed,
// on the row and in the row's tooltip, in the words the log has.
#include <windows.h>

#include <random>

#include "AppConfig.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "RunRows.h"
#include "Utf8.h"

namespace {

class UnreadableRows : public MainWindowFixture {
protected:
    // The controls of the list's row at index, scrolled into view: the list has controls only
    // for the rows on screen.
    CControlUI* RowControl(int index) {
        CListUI* list = FileList();
        list->EnsureVisible(index);
        CControlUI* row = nullptr;
        PumpUntil([&] {
            row = list->GetItemAt(index);
            return row && ItemOfRow(row) == LockItemList()->rows[index];
        }, 10000);
        return row;
    }
    std::string LabelOf(int index, const char* name) {
        CControlUI* row = RowControl(index);
        CControlUI* label = row ? FileList()->GetManager()->FindSubControlByName(row, name) : nullptr;
        return label ? label->GetText() : "(no row)";
    }
};

TEST_F(UnreadableRows, EachKindSaysUnreadableBeforeTheRunAndWhyAfterIt) {
    struct Kind {
        const char* name;
        std::string bytes;
    } kinds[] = {{"empty.mp4", ""}, {"text.mp4", "this is a text file, not a video\r\n"}, {"random.mp4", ""},
                 {"truncated.mp4", ""}};
    std::mt19937 random(27);
    for (int i = 0; i < 4096; ++i) kinds[2].bytes += static_cast<char>(random() & 0xFF);
    // A real clip cut after its first bytes: the header promises what the file no longer holds.
    ASSERT_TRUE(MakeClip(output_.File("whole.mp4"), 320, 240, 3));
    kinds[3].bytes = ReadWholeFile(output_.File("whole.mp4")).substr(0, 3000);
    ASSERT_EQ(3000u, kinds[3].bytes.size());
    std::vector<std::string> paths;
    for (const Kind& kind : kinds) {
        ASSERT_TRUE(WriteTextFile(output_.File(kind.name), kind.bytes));
        paths.push_back(output_.File(kind.name));
    }
    GetAppConfig()->savepath = output_.File("out\\");
    CreateDirectoryW(Utf8ToWide(output_.File("out")).c_str(), nullptr);
    OpenWindow();
    Drop(paths);
    ASSERT_TRUE(PumpUntil([&] { return FileList()->GetCount() == 4 && Status() == "共导入 4 个文件"; }));
    ASSERT_TRUE(PumpUntil([&] {
        auto list = LockItemList();
        for (const MediaItem* item : list->rows) {
            if (!item || item->probeState.load() != ProbeState::kDone) return false;
        }
        return true;
    }, 120000));
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(PumpUntil([&] { return LabelOf(row, "lblSrcTime") == "无法读取"; }, 30000))
            << kinds[row].name << ": " << LabelOf(row, "lblSrcTime");
        EXPECT_EQ("无法读取", LabelOf(row, "lblDstTime")) << kinds[row].name;
        EXPECT_EQ("", LabelOf(row, "lblSrcReslution")) << kinds[row].name;
    }
    Render("unreadable-before-run");

    const std::string startTip = Find("btnStart")->GetToolTip();
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().find("转换结束") == 0; }, 180000)) << Status();
    // The start button is the start button again, and says so.
    EXPECT_EQ("开始转换", Find("btnStart")->GetText());
    EXPECT_EQ("点击按钮，立即开始转换文档", Find("btnStart")->GetToolTip());
    EXPECT_EQ(startTip, Find("btnStart")->GetToolTip());
    for (int row = 0; row < 4; ++row) {
        RowControl(row);
        CButtonUI* progress = ProgressOf(FileList(), row);
        ASSERT_NE(nullptr, progress);
        std::string reason;
        {
            auto list = LockItemList();
            reason = list->rows[row]->convertFailureText;
        }
        EXPECT_EQ(static_cast<UINT_PTR>(kRowFailed), progress->GetTag()) << kinds[row].name;
        EXPECT_FALSE(reason.empty()) << kinds[row].name;
        // The reason on the row and whole in its tooltip, as the log words it.
        EXPECT_EQ("转换失败：" + reason, progress->GetText()) << kinds[row].name;
        EXPECT_EQ(reason, progress->GetToolTip()) << kinds[row].name;
        EXPECT_GT(progress->GetFixedWidth(), 56) << kinds[row].name;
    }
    {
        auto list = LockItemList();
        EXPECT_EQ("文件为空", list->rows[0]->convertFailureText);
    }
    Render("unreadable-after-run");
}

}  // namespace
