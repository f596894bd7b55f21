// The file list's two row forms in the real window: the ☰ menu's 紧凑列表 switches the rows to
// the compact form while they are listed (more of them in the same height, the row at the top
// staying at the top) and back, the choice is kept for the next start, and at 150 % rows stand
// as far apart as they are high, in either form.
#include <windows.h>

#include <algorithm>

#include "AppConfig.h"
#include "FileRows.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "Utf8.h"

namespace {

constexpr int kRows = 40;

// Every row shows its probe's report (and so its picture, in the renders).
bool EveryRowShowsItsProbe() {
    auto list = LockItemList();
    return std::all_of(list->rows.begin(), list->rows.end(), [](const MediaItem* item) {
        const ItemRowState* state = item ? FindRowState(*item) : nullptr;
        return state && state->probed;
    });
}

class CompactRows : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        GetAppConfig()->compactrows = 0;
        ASSERT_TRUE(MakeClip(output_.File("clip0.mp4"), 320, 240));
        clips_ = {output_.File("clip0.mp4")};
        for (int i = 1; i < kRows; ++i) {
            clips_.push_back(output_.File("clip" + std::to_string(i) + ".mp4"));
            ASSERT_TRUE(CopyFileW(Utf8ToWide(clips_[0]).c_str(), Utf8ToWide(clips_.back()).c_str(), FALSE));
        }
    }
    void TearDown() override {
        GetAppConfig()->compactrows = 0;
        MainWindowFixture::TearDown();
    }
    void OpenWithRows() {
        OpenWindow();
        Drop(clips_);
        ASSERT_TRUE(PumpUntil([this] { return FileList()->GetCount() == kRows; }));
        // The pictures are in, so that the renders show them.
        ASSERT_TRUE(
            PumpUntil([this] { return EveryRowShowsItsProbe() && window_->FileRowSource()->FitsWaiting() == 0; }));
    }
    const std::vector<CControlUI*>& Shown() {
        PumpFor(50);
        window_->PaintManager().UpdateLayout();
        return FileList()->GetList()->ShownRows();
    }
    // The distance between the tops of the first two rows on screen, and the first one's height.
    void Spacing(int* step, int* height) {
        const std::vector<CControlUI*>& rows = Shown();
        ASSERT_GE(rows.size(), 2u);
        *step = rows[1]->GetPos().top - rows[0]->GetPos().top;
        *height = rows[0]->GetPos().bottom - rows[0]->GetPos().top;
    }
    // The ☰ menu's 紧凑列表 row, clicked as a person clicks it.
    void ChooseCompactRow() {
        Click("menubtn");
        CAppMenu* menu = window_->LastPopup();
        ASSERT_NE(nullptr, menu);
        CPaintManagerUI& manager = menu->GetPaintManager();
        CControlUI* row = manager.FindSubControlByName(manager.GetRoot(), "menuCompactRows");
        ASSERT_NE(nullptr, row);
        ASSERT_TRUE(PumpUntil([&] { return row->GetPos().bottom > row->GetPos().top; }, 5000));
        CControlUI* check = manager.FindSubControlByName(manager.GetRoot(), "menuCompactRowsCheck");
        ASSERT_NE(nullptr, check);
        EXPECT_EQ(GetAppConfig()->compactrows ? "√" : "", check->GetText());
        // Every row of the menu lies inside the menu's window: the window grew with the row.
        CControlUI* exit = manager.FindSubControlByName(manager.GetRoot(), "menuExit");
        ASSERT_NE(nullptr, exit);
        RECT client;
        GetClientRect(menu->GetHWND(), &client);
        EXPECT_LE(exit->GetPos().bottom, client.bottom - 8);
        RenderPopup(manager, GetAppConfig()->compactrows ? "menu-compact-on" : "menu-compact-off");
        Click(menu->GetHWND(), row);
        ASSERT_TRUE(PumpUntil([menu] { return !IsWindow(menu->GetHWND()); }, 5000));
    }
    // The item a row control on screen shows, by its name label.
    static std::string NameOn(CControlUI* row) {
        const MediaItem* item = ItemOfRow(row);
        return item ? item->fileName : std::string();
    }
    std::vector<std::string> clips_;
};

TEST_F(CompactRows, TheMenuSwitchesListedRowsToTheCompactFormAndBack) {
    OpenWithRows();
    const size_t full = Shown().size();
    int step = 0, height = 0;
    Spacing(&step, &height);
    EXPECT_EQ(kFullRowHeight, step);
    Render("rows-full");
    // Scrolled a little: the row at the top stays at the top through the switch.
    FileList()->SetScrollPos(SIZE{0, 5 * kFullRowHeight});
    const std::string top = NameOn(Shown().front());
    ASSERT_FALSE(top.empty());

    ChooseCompactRow();
    EXPECT_EQ(1, GetAppConfig()->compactrows);
    EXPECT_EQ(1, app_->GetProfileInt("main", "compactrows", -1));
    Spacing(&step, &height);
    EXPECT_EQ(kCompactRowHeight, step);
    EXPECT_EQ(kCompactRowHeight, height);
    EXPECT_GE(Shown().size(), full * 2) << "compact rows show more than twice as many rows";
    EXPECT_EQ(top, NameOn(Shown().front()));
    // The controls are the compact layout's, each showing its own item.
    for (CControlUI* row : Shown()) {
        CPaintManagerUI& manager = window_->PaintManager();
        EXPECT_NE(nullptr, manager.FindSubControlByName(row, "lblSrcTime"));
        EXPECT_EQ(nullptr, manager.FindSubControlByName(row, "lblDstTime"));
        EXPECT_FALSE(NameOn(row).empty());
    }
    // Fewer controls than rows on screen plus a few: the old form's are gone.
    EXPECT_LE(window_->FileRowSource()->RowControlCount(), Shown().size() + 2);
    FileList()->SetScrollPos(SIZE{0, 0});
    Render("rows-compact");

    ChooseCompactRow();
    EXPECT_EQ(0, GetAppConfig()->compactrows);
    EXPECT_EQ(0, app_->GetProfileInt("main", "compactrows", -1));
    Spacing(&step, &height);
    EXPECT_EQ(kFullRowHeight, step);
    EXPECT_EQ(full, Shown().size());
}

TEST_F(CompactRows, TheChoiceIsKeptForTheNextStart) {
    OpenWithRows();
    ChooseCompactRow();
    CloseWindow();
    // What the next start reads from the registry.
    APPCONFIG next(program_.Path());
    next.Load();
    EXPECT_EQ(1, next.compactrows);
    GetAppConfig()->compactrows = next.compactrows;
    OpenWithRows();
    int step = 0, height = 0;
    Spacing(&step, &height);
    EXPECT_EQ(kCompactRowHeight, step);
}

TEST_F(CompactRows, AtOneAndAHalfRowsStandAsFarApartAsTheyAreHigh) {
    OpenWithRows();
    window_->PaintManager().SetDpi(144);
    SetWindowPos(window_->GetHWND(), nullptr, 0, 0, 1200, 750, SWP_NOMOVE | SWP_NOZORDER);
    int step = 0, height = 0;
    Spacing(&step, &height);
    EXPECT_EQ(MulDiv(kFullRowHeight, 144, 96), step);
    EXPECT_EQ(step, height);
    EXPECT_EQ(step, FileList()->GetList()->GetRowHeight());
    EXPECT_EQ(kRows * step - FileList()->GetList()->GetHeight(), FileList()->GetScrollRange().cy);
    Render("rows-full-dpi-144");

    ChooseCompactRow();
    Spacing(&step, &height);
    EXPECT_EQ(MulDiv(kCompactRowHeight, 144, 96), step);
    EXPECT_EQ(step, height);
    Render("rows-compact-dpi-144");

    // A move to a monitor of another DPI measures the rows again.
    RECT suggested = {0, 0, 1600, 1000};
    SendMessageW(window_->GetHWND(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    Spacing(&step, &height);
    EXPECT_EQ(MulDiv(kCompactRowHeight, 192, 96), step);
    EXPECT_EQ(step, height);
}

}  // namespace
