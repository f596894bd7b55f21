// Choosing rows and moving the keyboard through real messages to a real skinned window: Ctrl-
// and Shift-clicks, Ctrl+A and Shift with the arrows select several rows, held by row index
// so that a row selected out of view stays selected; a right click on a row outside the
// selection makes it the selection; Tab and Shift+Tab go round the window's controls (a list
// is one stop) and the focused control and the list's current row are framed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeldKeys.h"
#include "SkinTestSupport.h"

namespace {

class ListSelection : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Open()) << window_.GetSkinError();
        list_ = window_.Find<CListUI>("lstFile");
        ASSERT_NE(list_, nullptr);
        AddRows(window_.Manager(), *list_, 8);
        window_.Find<CControlUI>("centerGuide")->SetVisible(false);
        list_->SetVisible(true);
        list_->SetMultiSelect(true);
        ::ShowWindow(window_.GetHWND(), SW_SHOWNOACTIVATE);
        window_.Manager().UpdateLayout();
    }
    // A real click on the row (scrolled into view first) with these keys down.
    void ClickRow(int index, UINT keys, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
        list_->EnsureVisible(index);
        window_.Manager().UpdateLayout();
        const POINT at = TestWindow::Center(list_->GetItemAt(index));
        window_.MoveTo(at);
        ::SendMessage(window_.GetHWND(), down, (down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON) | keys,
                      MAKELPARAM(at.x, at.y));
        ::SendMessage(window_.GetHWND(), up, keys, MAKELPARAM(at.x, at.y));
        window_.Pump();
    }
    void Key(WPARAM key) {
        ::SendMessage(window_.GetHWND(), WM_KEYDOWN, key, 0);
        window_.Pump();
    }
    bool RowShowsSelected(int index) {
        return static_cast<CListContainerElementUI*>(list_->GetItemAt(index))->IsSelected();
    }

    TestWindow window_{"main.xml"};
    CListUI* list_ = nullptr;
};

struct Step {
    int row;
    UINT keys;
};

TEST_F(ListSelection, CtrlAndShiftClicksChooseRowsAsWindowsListsDo) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> selected;
        int current;
    } cases[] = {
        {"ctrl adds", {{1, 0}, {3, MK_CONTROL}, {6, MK_CONTROL}}, {1, 3, 6}, 6},
        {"ctrl takes away", {{1, 0}, {3, MK_CONTROL}, {1, MK_CONTROL}}, {3}, 1},
        {"shift down from the anchor", {{1, 0}, {4, MK_SHIFT}}, {1, 2, 3, 4}, 4},
        {"shift up from the anchor", {{5, 0}, {2, MK_SHIFT}}, {2, 3, 4, 5}, 2},
        {"shift again moves the end, not the anchor", {{1, 0}, {4, MK_SHIFT}, {2, MK_SHIFT}}, {1, 2}, 2},
        {"a ctrl-click sets the anchor", {{0, 0}, {2, MK_CONTROL}, {5, MK_SHIFT}}, {2, 3, 4, 5}, 5},
        {"ctrl+shift adds the range", {{0, 0}, {2, MK_CONTROL}, {5, MK_CONTROL | MK_SHIFT}}, {0, 2, 3, 4, 5}, 5},
        {"a plain click starts again", {{0, 0}, {2, MK_CONTROL}, {7, 0}}, {7}, 7},
    };
    for (const Case& c : cases) {
        list_->SelectItem(-1);
        for (const Step& step : c.steps) ClickRow(step.row, step.keys);
        EXPECT_EQ(c.selected, list_->GetSelectedItems()) << c.what;
        EXPECT_EQ(c.current, list_->GetCurSel()) << c.what;
        for (int i = 0; i < list_->GetCount(); ++i) {
            EXPECT_EQ(list_->IsItemSelected(i), RowShowsSelected(i)) << c.what << " row " << i;
        }
    }
    // Each change told the receivers once, the list as sender.
    window_.notes.clear();
    ClickRow(4, MK_CONTROL);
    ASSERT_EQ(1u, window_.Of("itemselect").size());
    EXPECT_EQ(list_, window_.Of("itemselect")[0].sender);
}

TEST_F(ListSelection, WithoutSeveralAllowedCtrlAndShiftSelectOneRow) {
    list_->SetMultiSelect(false);
    ClickRow(1, 0);
    ClickRow(3, MK_CONTROL);
    ClickRow(5, MK_SHIFT);
    EXPECT_EQ(std::vector<int>{5}, list_->GetSelectedItems());
    HeldKeys ctrl{VK_CONTROL};
    Key('A');
    EXPECT_EQ(std::vector<int>{5}, list_->GetSelectedItems());
}

TEST_F(ListSelection, CtrlAAndShiftWithTheArrowsSelectFromTheKeyboard) {
    ClickRow(2, 0);
    ASSERT_EQ(list_, window_.Manager().GetFocus());
    {
        HeldKeys shift{VK_SHIFT};
        Key(VK_DOWN);
        Key(VK_DOWN);
    }
    EXPECT_EQ((std::vector<int>{2, 3, 4}), list_->GetSelectedItems());
    Key(VK_UP);
    EXPECT_EQ(std::vector<int>{3}, list_->GetSelectedItems());
    {
        HeldKeys ctrl{VK_CONTROL};
        Key('A');
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), list_->GetSelectedItems());
    for (int i = 0; i < list_->GetCount(); ++i) EXPECT_TRUE(RowShowsSelected(i)) << i;
    // The selection moves with its rows as rows come and go.
    list_->RemoveAt(0);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), list_->GetSelectedItems());
    CDialogBuilder builder;
    ASSERT_TRUE(list_->InsertItem(builder.Create("item.xml", nullptr, &window_.Manager()), 0, 100));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7}), list_->GetSelectedItems());
    EXPECT_FALSE(RowShowsSelected(0));
}

TEST_F(ListSelection, ARightClickOutsideTheSelectionMakesThatRowTheSelection) {
    ClickRow(1, 0);
    ClickRow(3, MK_CONTROL);
    window_.notes.clear();
    ClickRow(3, 0, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ((std::vector<int>{1, 3}), list_->GetSelectedItems());
    // The system turns the release into the context menu message: the list asks for its menu.
    ASSERT_EQ(1u, window_.Of("menu").size());
    EXPECT_EQ(list_, window_.Of("menu")[0].sender);
    EXPECT_EQ(3u, window_.Of("menu")[0].wParam);
    EXPECT_TRUE(window_.Of("itemclick").empty());

    window_.notes.clear();
    ClickRow(5, 0, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(std::vector<int>{5}, list_->GetSelectedItems());
    ASSERT_EQ(1u, window_.Of("menu").size());
    EXPECT_EQ(5u, window_.Of("menu")[0].wParam);

    // The menu key: the current row's menu, at the row.
    window_.notes.clear();
    ::SendMessage(window_.GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_.GetHWND()), -1);
    ASSERT_EQ(1u, window_.Of("menu").size());
    const LPARAM at = window_.Of("menu")[0].lParam;
    const RECT row = list_->GetItemAt(5)->GetPos();
    EXPECT_TRUE(PtInRect(&row, POINT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))}));
}

// The names of the focused controls as Tab (or Shift+Tab) goes round once.
std::vector<std::string> TabRound(TestWindow& window) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        ::SendMessage(window.GetHWND(), WM_KEYDOWN, VK_TAB, 0);
        CControlUI* focus = window.Manager().GetFocus();
        if (!focus) break;
        if (!names.empty() && focus->GetName() == names.front()) break;
        names.push_back(focus->GetName());
    }
    return names;
}

TEST_F(ListSelection, TabGoesRoundTheWindowsControlsWithTheListAsOneStop) {
    const std::vector<std::string> forward = TabRound(window_);
    const std::vector<std::string> expected = {"pageConvert", "menubtn",     "minbtn",           "maxbtn",
                                               "closebtn",    "btnAddFile",  "lstFile",          "btnClear",
                                               "btnDel",      "cmbConverTo", "edtImageSavePath", "btnOpenFolder",
                                               "btnSelSavePath", "btnStart", "btnCheckUpdate"};
    EXPECT_EQ(expected, forward);
    // Shift+Tab goes the same way back.
    window_.Manager().SetFocus(window_.Find<CControlUI>("btnClear"));
    HeldKeys shift{VK_SHIFT};
    Key(VK_TAB);
    EXPECT_EQ(list_, window_.Manager().GetFocus());
    Key(VK_TAB);
    EXPECT_EQ("btnAddFile", window_.Manager().GetFocus()->GetName());
}

TEST_F(ListSelection, TheFocusedControlAndTheListsCurrentRowAreFramed) {
    auto render = [&](const char* name) {
        window_.Manager().UpdateLayout();
        std::string error, png = RenderFolder() + name, bytes;
        EXPECT_TRUE(COffscreenRenderer::RenderManager(window_.Manager(), png.c_str(), &error)) << error;
        EXPECT_TRUE(skinui::SkinResources::ReadDiskFile(png, bytes));
        return SkinImage::Decode(bytes);
    };
    auto pixelAt = [](const std::shared_ptr<SkinImage>& image, POINT at) {
        return image ? image->Pixels()[at.y * image->Width() + at.x] : 0u;
    };
    // White pixels a few pixels in from the button's left edge, half way down: the frame.
    CControlUI* start = window_.Find<CControlUI>("btnStart");
    auto whiteNearLeftEdge = [&](const std::shared_ptr<SkinImage>& image) {
        const RECT box = start->GetPos();
        int white = 0;
        for (int x = box.left + 1; x <= box.left + 4; ++x) {
            white += pixelAt(image, POINT{x, (box.top + box.bottom) / 2}) == 0xFFFFFFFFu;
        }
        return white;
    };
    EXPECT_EQ(0, whiteNearLeftEdge(render("focus-none.png")));
    window_.Manager().SetFocus(window_.Find<CControlUI>("btnOpenFolder"));
    Key(VK_TAB);
    Key(VK_TAB);
    ASSERT_EQ(start, window_.Manager().GetFocus());
    EXPECT_EQ(1, whiteNearLeftEdge(render("focus-button.png")));

    ClickRow(1, 0);
    ClickRow(2, MK_CONTROL);
    ClickRow(0, MK_CONTROL);
    const RECT row = list_->GetItemAt(0)->GetPos();
    const auto list = render("focus-list.png");
    EXPECT_EQ(kListFocusCueColor, pixelAt(list, POINT{row.left + 1, (row.top + row.bottom) / 2}));
    // Once the list has let the keyboard go, the row is no longer framed.
    window_.Manager().SetFocus(start);
    const auto away = render("focus-list-away.png");
    EXPECT_NE(kListFocusCueColor, pixelAt(away, POINT{row.left + 1, (row.top + row.bottom) / 2}));
}

}  // namespace
