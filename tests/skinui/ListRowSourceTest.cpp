// A list whose rows come from a source: thousands of rows with controls only for those in view,
// each shown control showing its own row's data (also data that changed while it was off
// screen), the scroll range of every row, selection and removal of rows that have no control,
// clicks on rows in view, and clearing that touches no control per row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinTestSupport.h"

namespace {

// The rows' data lives here, as a window's items hold theirs: one name per row.
class NameSource : public IListRowSource {
public:
    explicit NameSource(CPaintManagerUI& manager) : manager_(manager) {}

    CListContainerElementUI* CreateRow() override {
        CDialogBuilder builder;
        CControlUI* built = builder.Create("item.xml", nullptr, &manager_);
        ++made;
        return built ? static_cast<CListContainerElementUI*>(built->GetInterface("ListItem")) : nullptr;
    }
    void BindRow(CListContainerElementUI* row, int index) override {
        row->SetTag(index < 0 ? 0 : static_cast<UINT_PTR>(index) + 1);
        Name(row)->SetText(index < 0 ? std::string() : names[static_cast<size_t>(index)]);
    }
    static CControlUI* Name(CControlUI* row) {
        return static_cast<CContainerUI*>(row->GetInterface("Container"))->FindSubControl("lblName");
    }

    std::vector<std::string> names;
    int made = 0;

private:
    CPaintManagerUI& manager_;
};

class ListRowSource : public testing::Test {
protected:
    static constexpr int kRowHeight = 100;
    static constexpr int kViewHeight = 350;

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
        list_->SetRowSource(&source_, kRowHeight);
    }
    void Append(int count) {
        const int first = static_cast<int>(source_.names.size());
        for (int i = 0; i < count; ++i) source_.names.push_back("row " + std::to_string(first + i));
        ASSERT_TRUE(list_->InsertRows(first, count));
    }
    void Layout(int height = kViewHeight) { manager_.PaintTo(manager_.GetPaintDC(), RECT{0, 0, 600, height}, RECT{}); }
    CListBodyUI* Body() { return list_->GetList(); }
    // Every control in view shows the row at its place, and only rows in view have one.
    void ExpectShownRowsMatchTheirPlaces() {
        const RECT content = Body()->GetPos();
        const int top = list_->GetScrollPos().cy;
        ASSERT_FALSE(Body()->ShownRows().empty());
        for (CControlUI* row : Body()->ShownRows()) {
            const int index = (row->GetPos().top - content.top + top) / kRowHeight;
            EXPECT_EQ(row->GetTag(), static_cast<UINT_PTR>(index) + 1);
            EXPECT_EQ(NameSource::Name(row)->GetText(), source_.names[static_cast<size_t>(index)]);
            EXPECT_EQ(static_cast<CListContainerElementUI*>(row)->IsSelected(), index == list_->GetCurSel());
        }
    }

    CPaintManagerUI manager_;
    NameSource source_{manager_};
    CListUI* list_ = nullptr;
};

TEST_F(ListRowSource, ThousandsOfRowsHaveControlsOnlyForTheRowsInView) {
    Append(10000);
    Layout();
    EXPECT_EQ(list_->GetCount(), 10000);
    EXPECT_EQ(list_->GetScrollRange().cy, 10000 * kRowHeight - kViewHeight);
    // Four rows meet a 350-pixel view; one spare at most besides them.
    EXPECT_LE(Body()->GetCount(), 5);
    EXPECT_EQ(Body()->ShownRows().size(), 4u);
    ExpectShownRowsMatchTheirPlaces();
    for (int top : {150, 5000 * kRowHeight + 30, 10000 * kRowHeight}) {
        list_->SetScrollPos(SIZE{0, top});
        ExpectShownRowsMatchTheirPlaces();
    }
    Layout(800);  // a taller window shows more rows, with more controls
    ExpectShownRowsMatchTheirPlaces();
    EXPECT_LE(Body()->GetCount(), 10);
    EXPECT_EQ(source_.made, Body()->GetCount());
}

TEST_F(ListRowSource, DataThatChangedOffScreenShowsWhenItsRowComesIntoView) {
    Append(3000);
    Layout();
    source_.names[2500] = "changed while away";
    list_->EnsureVisible(2500);
    EXPECT_EQ(NameSource::Name(list_->GetItemAt(2500))->GetText(), "changed while away");
    ExpectShownRowsMatchTheirPlaces();
    // A row in view is shown again on request.
    source_.names[2500] = "changed in view";
    list_->RefreshRows();
    EXPECT_EQ(NameSource::Name(list_->GetItemAt(2500))->GetText(), "changed in view");
    // A row asked for by index shows its data even off screen (on the spare control), and the
    // rows in view keep theirs.
    EXPECT_EQ(list_->GetItemAt(7)->GetTag(), 8u);
    EXPECT_EQ(NameSource::Name(list_->GetItemAt(7))->GetText(), "row 7");
    ExpectShownRowsMatchTheirPlaces();
}

TEST_F(ListRowSource, SelectionAndRemovalReachRowsWithoutControls) {
    Append(1000);
    Layout();
    ASSERT_TRUE(list_->SelectItem(900));  // scrolled into view, selected
    ExpectShownRowsMatchTheirPlaces();
    list_->SetScrollPos(SIZE{0, 0});
    ExpectShownRowsMatchTheirPlaces();  // no control at the top shows as selected

    // A row before the selection goes while the selection is off screen: it stays on its row.
    source_.names.erase(source_.names.begin() + 1);
    ASSERT_TRUE(list_->RemoveAt(1));
    EXPECT_EQ(list_->GetCurSel(), 899);
    ExpectShownRowsMatchTheirPlaces();  // the controls below the removed row show their new rows

    // The selected row goes while off screen.
    source_.names.erase(source_.names.begin() + 899);
    ASSERT_TRUE(list_->RemoveAt(899));
    EXPECT_EQ(list_->GetCurSel(), -1);
    EXPECT_EQ(list_->GetCount(), 998);
    list_->EnsureVisible(899);
    ExpectShownRowsMatchTheirPlaces();
    EXPECT_EQ(NameSource::Name(list_->GetItemAt(899))->GetText(), "row 901");
    EXPECT_FALSE(list_->RemoveAt(998));

    // Rows put in front of the view move what it shows down.
    source_.names.insert(source_.names.begin(), "new first");
    ASSERT_TRUE(list_->InsertRows(0, 1));
    list_->SetScrollPos(SIZE{0, 0});
    EXPECT_EQ(NameSource::Name(list_->GetItemAt(0))->GetText(), "new first");
    ExpectShownRowsMatchTheirPlaces();
}

TEST_F(ListRowSource, ClearingLetsEveryControlGoOfItsRowAndKeepsTheControls) {
    Append(20000);
    Layout();
    list_->SelectItem(3);
    const int controls = Body()->GetCount();
    list_->RemoveAll();
    source_.names.clear();
    EXPECT_EQ(list_->GetCount(), 0);
    EXPECT_EQ(list_->GetCurSel(), -1);
    EXPECT_EQ(list_->GetScrollPos().cy, 0);
    EXPECT_EQ(Body()->GetCount(), controls);
    for (int i = 0; i < Body()->GetCount(); ++i) EXPECT_EQ(Body()->GetItemAt(i)->GetTag(), 0u) << i;
    Layout();
    EXPECT_TRUE(Body()->ShownRows().empty());
    EXPECT_EQ(list_->GetItemAt(0), nullptr);
    // Rows of their own cannot be added to a list with a source.
    CDialogBuilder builder;
    EXPECT_FALSE(list_->InsertItem(builder.Create("item.xml", nullptr, &manager_), 0, kRowHeight));
    Append(2);
    Layout();
    ExpectShownRowsMatchTheirPlaces();
}

TEST(ListRowSourceInput, AClickSelectsTheRowItShowsAndTheWheelScrolls) {
    TestWindow window("main.xml");
    ASSERT_TRUE(window.Open()) << window.GetSkinError();
    ShowWindow(window.GetHWND(), SW_SHOWNA);
    auto* list = window.Find<CListUI>("lstFile");
    ASSERT_NE(list, nullptr);
    NameSource source(window.Manager());
    list->SetRowSource(&source, 100);
    for (int i = 0; i < 500; ++i) source.names.push_back("row " + std::to_string(i));
    list->InsertRows(0, 500);
    list->SetVisible(true);
    window.Pump();
    list->SetScrollPos(SIZE{0, 300 * 100});
    window.Pump();
    CControlUI* second = list->GetList()->ShownRows().at(1);
    const UINT_PTR tag = second->GetTag();
    window.Click(TestWindow::Center(second));
    EXPECT_EQ(list->GetCurSel(), static_cast<int>(tag) - 1);
    EXPECT_EQ(tag, 302u);
    ASSERT_FALSE(window.notes.empty());
    EXPECT_EQ(window.notes.back().type, "itemselect");

    TEventUI wheel;
    wheel.Type = UIEVENT_SCROLLWHEEL;
    wheel.wParam = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
    const LONG before = list->GetScrollPos().cy;
    second->Event(wheel);
    EXPECT_GT(list->GetScrollPos().cy, before);
}

}  // namespace
