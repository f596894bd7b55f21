// The file list through real drops: rows appear and fill with the probe's duration, size
// and a fitted preview; duplicates are refused; folders are searched; a picture the toolkit
// cannot read is shown from its bitmap copy; rows removed while their probe runs are freed
// only once the probe has reported.
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "PreviewPicture.h"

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
    CreateDirectoryA(output_.File("folder").c_str(), nullptr);
    CreateDirectoryA(output_.File("folder\\sub").c_str(), nullptr);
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
    SetPictureReader([](const std::string& path) -> std::optional<SIZE> {
        if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") return std::nullopt;
        std::shared_ptr<SkinImage> image = CRenderEngine::LoadSkinImage(path);
        if (!image) return std::nullopt;
        return SIZE{image->Width(), image->Height()};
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
    EXPECT_FALSE(FileExists(picture));
    EXPECT_FALSE(FileExists(bitmap));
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

    list->SelectItem(1);
    Click("btnDel");
    EXPECT_EQ(2, list->GetCount());
    EXPECT_EQ("a.mp4", RowControl(list, 0, "lblName")->GetText());
    EXPECT_EQ("c.mp4", RowControl(list, 1, "lblName")->GetText());
    EXPECT_EQ(1u, window_->RemovedItemsWaiting());
    {
        ItemList& items = GetItemList();
        std::lock_guard<std::mutex> guard(items.lock);
        EXPECT_EQ(3u, items.items.size());  // the removed one waits for its probe
        EXPECT_EQ(2u, items.rows.size());   // but no conversion will take it
    }
    Click("btnClear");
    EXPECT_EQ(3u, window_->RemovedItemsWaiting());
    EXPECT_TRUE(Find("centerGuide")->IsVisible());

    ASSERT_TRUE(PumpUntil([&] { return window_->RemovedItemsWaiting() == 0; }));
    ItemList& items = GetItemList();
    std::lock_guard<std::mutex> guard(items.lock);
    EXPECT_TRUE(items.items.empty());
    EXPECT_TRUE(items.rows.empty());
}

}  // namespace
