// The list's rows: insertion at an index with a height, removal, tags, selection kept right
// as rows come and go, scrolling a long list, rows measured again when one changes its height,
// the paint clock that gathers a window's repaints while rows stream in, and a long list
// cleared at once with its rows destroyed a slice at a time.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"

namespace {

class ListRows : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(skinscreens::UseEmbeddedSkin(nullptr));
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromText(
            "<Window><VerticalLayout><List name='list' vscrollbar='true'/></VerticalLayout></Window>", nullptr,
            &manager_);
        ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
        manager_.AttachDialog(root);
        list_ = dynamic_cast<CListUI*>(manager_.FindControl(std::string("list")));
        ASSERT_NE(list_, nullptr);
    }
    CControlUI* Row(UINT_PTR tag) {
        CDialogBuilder builder;
        CControlUI* row = builder.Create("item.xml", nullptr, &manager_);
        row->SetTag(tag);
        return row;
    }
    void Layout() { manager_.PaintTo(manager_.GetPaintDC(), RECT{0, 0, 600, 350}, RECT{}); }
    std::vector<UINT_PTR> Tags() const {
        std::vector<UINT_PTR> tags;
        for (int i = 0; i < list_->GetCount(); ++i) tags.push_back(list_->GetItemAt(i)->GetTag());
        return tags;
    }

    CPaintManagerUI manager_;
    CListUI* list_ = nullptr;
};

TEST_F(ListRows, InsertsAtAnIndexWithAHeightAndRemoves) {
    list_->InsertItem(Row(10), 0, 100);
    list_->InsertItem(Row(30), 1, 100);
    list_->InsertItem(Row(20), 1, 60);
    EXPECT_EQ(Tags(), (std::vector<UINT_PTR>{10, 20, 30}));
    Layout();
    EXPECT_EQ(list_->GetItemAt(1)->GetHeight(), 60);
    EXPECT_EQ(list_->GetItemAt(2)->GetPos().top, list_->GetItemAt(1)->GetPos().bottom);
    EXPECT_FALSE(list_->InsertItem(Row(99), 7, 100));  // past the end: refused, not kept
    EXPECT_EQ(list_->GetCount(), 3);
    EXPECT_TRUE(list_->RemoveAt(0));
    EXPECT_EQ(Tags(), (std::vector<UINT_PTR>{20, 30}));
    EXPECT_FALSE(list_->RemoveAt(5));
    list_->RemoveAll();
    EXPECT_EQ(list_->GetCount(), 0);
}

TEST_F(ListRows, SelectionFollowsItsRowAsRowsComeAndGo) {
    for (UINT_PTR tag : {1, 2, 3, 4}) list_->InsertItem(Row(tag), list_->GetCount(), 100);
    EXPECT_TRUE(list_->SelectItem(2));
    list_->InsertItem(Row(9), 0, 100);  // before the selection
    EXPECT_EQ(list_->GetCurSel(), 3);
    EXPECT_EQ(list_->GetItemAt(list_->GetCurSel())->GetTag(), 3u);
    list_->RemoveAt(0);
    EXPECT_EQ(list_->GetItemAt(list_->GetCurSel())->GetTag(), 3u);
    list_->RemoveAt(list_->GetCurSel());  // the selected row itself
    EXPECT_EQ(list_->GetCurSel(), -1);
    EXPECT_FALSE(list_->SelectItem(10));
    EXPECT_TRUE(list_->SelectItem(-1));
}

TEST_F(ListRows, ALongListLaysOutAndPaintsOnlyTheRowsInView) {
    for (UINT_PTR tag = 0; tag < 2000; ++tag) list_->InsertItem(Row(tag), list_->GetCount(), 100);
    Layout();
    CListBodyUI* body = list_->GetList();
    EXPECT_LE(body->ShownRows().size(), 5u);
    EXPECT_EQ(list_->GetScrollRange().cy, 2000 * 100 - 350);
    list_->SelectItem(1500);  // scrolls it into view
    EXPECT_EQ(body->ShownRows().back(), list_->GetItemAt(1500));
    const RECT& rc = list_->GetItemAt(1500)->GetPos();
    EXPECT_EQ(rc.bottom, 350);
    // Rows scrolled away have no place, so that changing them repaints nothing.
    EXPECT_TRUE(IsRectEmpty(&list_->GetItemAt(0)->GetPos()));
    list_->SetScrollPos(SIZE{0, 0});
    EXPECT_EQ(list_->GetItemAt(0)->GetPos().top, 0);
}

TEST_F(ListRows, TheWheelScrollsTheListUnderTheMouse) {
    for (UINT_PTR tag = 0; tag < 20; ++tag) list_->InsertItem(Row(tag), list_->GetCount(), 100);
    Layout();
    TEventUI wheel;
    wheel.Type = UIEVENT_SCROLLWHEEL;
    wheel.wParam = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
    list_->GetItemAt(0)->Event(wheel);
    EXPECT_GT(list_->GetScrollPos().cy, 0);
}

TEST_F(ListRows, RowsAppendedAfterLayoutAndRowsThatChangeTheirHeightAreMeasuredRight) {
    for (UINT_PTR tag = 0; tag < 3; ++tag) list_->InsertItem(Row(tag), list_->GetCount(), 100);
    Layout();
    list_->InsertItem(Row(3), list_->GetCount(), 40);  // appended to measured rows
    list_->InsertItem(Row(4), 0, 10);                  // inserted in front
    CListBodyUI* body = list_->GetList();
    EXPECT_EQ(body->RowTop(4), 310);
    EXPECT_EQ(body->RowTop(5), 350);
    list_->GetItemAt(1)->SetFixedHeight(30);
    EXPECT_EQ(body->RowTop(5), 280);
    list_->GetItemAt(2)->SetVisible(false);
    EXPECT_EQ(body->RowTop(5), 180);
    Layout();
    EXPECT_EQ(list_->GetItemAt(3)->GetPos().top, 40);
}

// Counts the paints a window gets.
class PaintCounter : public IMessageFilterUI {
public:
    LRESULT MessageHandler(UINT uMsg, WPARAM, LPARAM, bool& bHandled) override {
        if (uMsg == WM_PAINT) ++paints;
        bHandled = false;
        return 0;
    }
    int paints = 0;
};

// A skinned window, to watch what reaches its update region and how often it paints.
class PaintClock : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Open()) << window_.GetSkinError();
        window_.Manager().AddMessageFilter(&counter_);
        ShowWindow(window_.GetHWND(), SW_SHOWNA);
        UpdateWindow(window_.GetHWND());
        status_ = window_.Find<CControlUI>("txtStatus");
        ASSERT_NE(status_, nullptr);
    }
    bool Dirty() {
        RECT update;
        return GetUpdateRect(window_.GetHWND(), &update, FALSE) != FALSE;
    }

    void TearDown() override { window_.Manager().RemoveMessageFilter(&counter_); }

    TestWindow window_{"main.xml"};
    PaintCounter counter_;
    CControlUI* status_ = nullptr;
};

TEST_F(PaintClock, ChangesWaitForTheClockAndStoppingItShowsThemAtOnce) {
    status_->SetText("one");
    EXPECT_TRUE(Dirty());  // no clock: the window is told at once
    UpdateWindow(window_.GetHWND());
    ASSERT_FALSE(Dirty());

    window_.Manager().SetPaintClock(50);
    const int before = counter_.paints;
    for (int i = 0; i < 1000; ++i) {
        status_->SetText("已找到 " + std::to_string(i) + " 个文件");
        window_.Pump();
    }
    EXPECT_FALSE(Dirty());  // the last changes wait for the clock's next tick
    ASSERT_TRUE(window_.PumpUntil([&] { return counter_.paints > before && !Dirty(); }));
    // A thousand changes handled as fast as they come: far fewer paints than changes.
    EXPECT_LT(counter_.paints - before, 100);

    status_->SetText("gathered");
    EXPECT_FALSE(Dirty());
    window_.Manager().SetPaintClock(0);
    EXPECT_TRUE(Dirty());  // the clock's end shows what waited
}

TEST(ClearedList, LeavesTheTreeAtOnceAndIsDestroyedSliceBySliceWithNothingLeftPointingAtIt) {
    TestWindow window("main.xml");
    ASSERT_TRUE(window.Open()) << window.GetSkinError();
    ShowWindow(window.GetHWND(), SW_SHOWNA);
    auto* list = window.Find<CListUI>("lstFile");
    ASSERT_NE(list, nullptr);
    list->SetVisible(true);
    std::vector<std::weak_ptr<void>> alive;
    for (int i = 0; i < 2000; ++i) {
        CDialogBuilder builder;
        CControlUI* row = builder.Create("item.xml", nullptr, &window.Manager());
        ASSERT_NE(row, nullptr);
        alive.push_back(row->GetLifeToken());
        list->InsertItem(row, list->GetCount(), 100);
    }
    window.Pump();
    CControlUI* first = list->GetItemAt(0);
    window.MoveTo(TestWindow::Center(first));
    window.Manager().SetFocus(first);
    ASSERT_NE(window.Manager().FindControl(std::string("lblName")), nullptr);

    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_GT(list->GetList()->ClearedRowsWaiting(), 0u);
    // Nothing the window keeps points into the rows that wait to be destroyed.
    EXPECT_EQ(window.Manager().GetFocus(), nullptr);
    EXPECT_EQ(window.Manager().GetHotControl(), nullptr);
    EXPECT_EQ(window.Manager().FindControl(std::string("lblName")), nullptr);
    window.MoveTo(POINT{400, 300});
    ASSERT_TRUE(window.PumpUntil([&] { return list->GetList()->ClearedRowsWaiting() == 0; }, 60000));
    for (const auto& token : alive) EXPECT_TRUE(token.expired());

    // A few rows go at once.
    for (UINT_PTR tag = 0; tag < 3; ++tag) {
        CDialogBuilder builder;
        list->InsertItem(builder.Create("item.xml", nullptr, &window.Manager()), list->GetCount(), 100);
    }
    list->RemoveAll();
    EXPECT_EQ(list->GetList()->ClearedRowsWaiting(), 0u);
}

}  // namespace
