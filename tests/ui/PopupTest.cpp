// The popups through real window messages: the main menu's rows and its place inside the
// work area, a command that reaches the window after the menu has closed; the chooser with
// the saved tab, category and preset selected, tab clicks, a preset click that relabels
// every row and saves the choice, Escape and focus loss.
#include "AppConfig.h"
#include "AppMenuEx.h"
#include "Catalog.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "RegistryProfile.h"
#include "Utf8.h"

namespace {

TEST(PopupPlacement, StaysInsideTheWorkAreaMovingOnlyLeftOrUp) {
    const RECT work = {0, 0, 1280, 1000};
    struct Case {
        POINT at;
        SIZE size;
        RECT expected;
    } cases[] = {
        {{100, 100}, {140, 127}, {100, 100, 240, 227}},  {{1250, 100}, {140, 127}, {1140, 100, 1280, 227}},
        {{100, 950}, {140, 127}, {100, 873, 240, 1000}}, {{1250, 990}, {400, 400}, {880, 600, 1280, 1000}},
        {{10, 10}, {1400, 1200}, {0, 0, 1400, 1200}},
    };
    for (const Case& c : cases) {
        const RECT r = PlacePopup(c.at, c.size, work);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.at.x << "," << c.at.y << ": " << r.left << "," << r.top;
    }
}

class Popups : public MainWindowFixture {
protected:
    CControlUI* Named(CAppMenu* popup, const char* name) {
        CPaintManagerUI& manager = popup->GetPaintManager();
        return manager.FindSubControlByName(manager.GetRoot(), name);
    }
    bool WaitClosed(CAppMenu* popup) {
        return PumpUntil([popup] { return !IsWindow(popup->GetHWND()); }, 5000);
    }
    // Opens the chooser from its button; null unless it opened on the video tab.
    CAppMenuEx* OpenChooserOnVideoTab() {
        Click("cmbConverTo");
        auto* chooser = static_cast<CAppMenuEx*>(window_->LastPopup());
        if (!chooser || !PumpUntil([&] { return chooser->GetCurrentTab() == 0; }, 5000)) return nullptr;
        return chooser;
    }
};

TEST_F(Popups, MainMenuShowsFiveRowsWithItsShadowAndForwardsTheCommandAfterClosing) {
    OpenWindow();
    SetCursorPos(1270, 1010);  // near the bottom right corner: the menu moves left and up
    Click("menubtn");
    CAppMenu* menu = window_->LastPopup();
    ASSERT_NE(nullptr, menu);
    PumpFor(300);
    for (const char* row : {"menuSetting", "menuCheckUpdate", "menuViewHome", "menuEmailme", "menuExit"}) {
        EXPECT_NE(nullptr, Named(menu, row)) << row;
    }
    RECT r;
    GetWindowRect(menu->GetHWND(), &r);
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfo(MonitorFromWindow(menu->GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    EXPECT_EQ(monitor.rcWork.right, r.right);
    EXPECT_EQ(monitor.rcWork.bottom, r.bottom);
    ASSERT_NE(nullptr, menu->GetShadow());
    RECT shadow;
    GetWindowRect(menu->GetShadow()->GetHWND(), &shadow);
    EXPECT_TRUE(EqualRect(&r, &shadow));
    RenderPopup(menu->GetPaintManager(), "08-menu-open");

    updateChecks_.clear();
    Click(menu->GetHWND(), Named(menu, "menuCheckUpdate"));
    ASSERT_TRUE(WaitClosed(menu));
    ASSERT_TRUE(PumpUntil([this] { return !updateChecks_.empty(); }, 5000));
    EXPECT_EQ(std::vector<bool>{true}, updateChecks_);
}

TEST_F(Popups, ChooserSelectsTheSavedChoiceAndAPresetClickRelabelsSavesAndCloses) {
    CategoryList categories;
    PresetList presets;
    LoadCatalog(categories, presets);
    // The saved choice: the second preset of the first video category.
    const DisplayCategory* saved = categories.front().get();
    std::vector<const EncParamInfo*> inSaved;
    for (const auto& p : presets) {
        if (p->categoryId == saved->id) inSaved.push_back(p.get());
    }
    ASSERT_GE(inSaved.size(), 2u);
    APPCONFIG* config = GetAppConfig();
    config->cattabindex = 0;
    config->catleftindex = saved->id;
    config->catrightindex = inSaved[1]->presetId;
    ASSERT_TRUE(MakeClip(output_.File("a.mp4"), 320, 240));
    OpenWindow();
    Drop({output_.File("a.mp4")});
    ASSERT_TRUE(PumpUntil([this] { return FileList()->GetCount() == 1; }));

    SetCursorPos(300, 300);
    CAppMenuEx* chooser = OpenChooserOnVideoTab();
    ASSERT_NE(nullptr, chooser);
    auto* left = static_cast<CListUI*>(Named(chooser, "listCatLeft"));
    auto* right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
    EXPECT_TRUE(static_cast<COptionUI*>(Named(chooser, "btnPageVideo"))->IsSelected());
    EXPECT_EQ(0, left->GetCurSel());
    EXPECT_EQ(static_cast<int>(inSaved.size()), right->GetCount());
    EXPECT_EQ(1, right->GetCurSel());
    // At its button, not at the pointer: the panel starts at the button's left edge.
    RECT r, button = Find("cmbConverTo")->GetPos();
    GetWindowRect(chooser->GetHWND(), &r);
    MapWindowPoints(window_->GetHWND(), nullptr, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.left - CShadowWnd::kBorder, r.left);
    EXPECT_TRUE(r.top == button.bottom + 2 - CShadowWnd::kBorder || r.bottom == button.top - 2 + CShadowWnd::kBorder)
        << r.top << " " << r.bottom << " button " << button.top << " " << button.bottom;
    EXPECT_NE(nullptr, chooser->GetShadow());
    RenderPopup(chooser->GetPaintManager(), "07-chooser-open");

    // Another tab opens on its first category and shows its presets; back again: the saved rows.
    Click(chooser->GetHWND(), Named(chooser, "btnPageAudio"));
    EXPECT_EQ(1, chooser->GetCurrentTab());
    EXPECT_EQ(0, left->GetCurSel());
    EXPECT_GT(right->GetCount(), 0);
    EXPECT_EQ(-1, right->GetCurSel());
    const int audioCategories = left->GetCount();
    EXPECT_GT(audioCategories, 0);
    Click(chooser->GetHWND(), Named(chooser, "btnPageVideo"));
    EXPECT_EQ(0, left->GetCurSel());
    EXPECT_EQ(1, right->GetCurSel());

    // An audio preset: the row is relabelled for channels, the choice saved, the chooser closed.
    Click(chooser->GetHWND(), Named(chooser, "btnPageAudio"));
    Click(chooser->GetHWND(), left->GetItemAt(0));
    ASSERT_GT(right->GetCount(), 0);
    auto* chosen = reinterpret_cast<EncParamInfo*>(right->GetItemAt(0)->GetTag());
    const int chosenId = chosen->presetId, chosenCategory = chosen->categoryId;
    Click(chooser->GetHWND(), right->GetItemAt(0));
    ASSERT_TRUE(WaitClosed(chooser));
    EXPECT_EQ(1, currentPreset.tabIndex);
    EXPECT_EQ(chosenId, currentPreset.presetId);
    EXPECT_EQ(DescribePreset(currentPreset), Find("cmbConverTo")->GetText());
    CListUI* list = FileList();
    CControlUI* row = list->GetItemAt(0);
    EXPECT_EQ(kBitrateCaption, list->GetManager()->FindSubControlByName(row, "lblDstResChannel")->GetText());
    EXPECT_EQ(currentPreset.categoryTitle, list->GetManager()->FindSubControlByName(row, "lblDstType")->GetText());
    const ProfileLocation where{kProfileRegistryKey, kTestProfileApp};
    EXPECT_EQ(1, ProfileReadInt(where, "convert", "cattabindex", -1));
    EXPECT_EQ(chosenCategory, ProfileReadInt(where, "convert", "catleftindex", -1));
    EXPECT_EQ(chosenId, ProfileReadInt(where, "convert", "catrightindex", -1));
}

// A fresh install has saved no choice: the chooser opens on the preset the window uses (the
// first video preset), its category highlighted and its row selected, not on an empty list.
TEST_F(Popups, OnAFreshInstallTheChooserOpensOnThePresetInUse) {
    CategoryList categories;
    PresetList presets;
    LoadCatalog(categories, presets);
    EncParamInfo first;
    ASSERT_TRUE(FindFirstVideoPreset(categories, presets, first));
    APPCONFIG* config = GetAppConfig();
    config->cattabindex = 0;
    config->catleftindex = 0;
    config->catrightindex = 0;
    OpenWindow();
    ASSERT_TRUE(PumpUntil([&] { return Find("cmbConverTo")->GetText() == DescribePreset(first); }, 5000));

    CAppMenuEx* chooser = OpenChooserOnVideoTab();
    ASSERT_NE(nullptr, chooser);
    auto* left = static_cast<CListUI*>(Named(chooser, "listCatLeft"));
    auto* right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
    ASSERT_GE(left->GetCurSel(), 0);
    EXPECT_EQ(first.categoryId, reinterpret_cast<DisplayCategory*>(left->GetItemAt(left->GetCurSel())->GetTag())->id);
    ASSERT_GE(right->GetCurSel(), 0);
    EXPECT_EQ(first.presetId,
              reinterpret_cast<EncParamInfo*>(right->GetItemAt(right->GetCurSel())->GetTag())->presetId);
    SendMessage(chooser->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitClosed(chooser));
}

// Every device family makes an MP4 file: the device tab calls each category by its family,
// never "MP4" seven times.
TEST_F(Popups, DeviceTabCallsEachCategoryByItsFamily) {
    OpenWindow();
    Click("cmbConverTo");
    auto* chooser = static_cast<CAppMenuEx*>(window_->LastPopup());
    ASSERT_NE(nullptr, chooser);
    Click(chooser->GetHWND(), Named(chooser, "btnPageDevice"));
    ASSERT_EQ(2, chooser->GetCurrentTab());
    auto* left = static_cast<CListUI*>(Named(chooser, "listCatLeft"));
    std::vector<std::string> shown;
    for (int i = 0; i < left->GetCount(); ++i) {
        shown.push_back(chooser->GetPaintManager().FindSubControlByName(left->GetItemAt(i), "typeCatName")->GetText());
    }
    // The device families, then the person's own presets, last in every tab.
    const std::vector<std::string> families = {u8"苹果",    u8"华为",     u8"小米",    "OPPO",
                                               "vivo",      u8"三星",     u8"其他设备", u8"我的格式"};
    EXPECT_EQ(families, shown);
    RenderPopup(chooser->GetPaintManager(), "07-chooser-devices");
    SendMessage(chooser->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitClosed(chooser));
}

// Two monitors side by side (fake geometry): a popup opened near the second one's bottom
// right corner stays inside the second one's work area.
TEST_F(Popups, OpenNearTheEdgeOfASecondMonitorStaysOnThatMonitor) {
    const RECT primary = {0, 0, 1280, 984}, second = {1280, 0, 2560, 1000};
    SetWorkAreaSource([&](POINT at) { return at.x >= 1280 ? second : primary; });
    OpenWindow();
    auto menu = std::make_unique<CAppMenu>("menu.xml");
    menu->SetOwner(window_.get());
    menu->Popup(Find("menubtn"), 2500, 960, 0);
    SetWorkAreaSource(nullptr);
    ASSERT_TRUE(IsWindow(menu->GetHWND()));
    RECT r;
    GetWindowRect(menu->GetHWND(), &r);
    EXPECT_EQ(second.right, r.right);
    EXPECT_EQ(second.bottom, r.bottom);
    EXPECT_GE(r.left, second.left);
    SendMessage(menu->GetHWND(), WM_CLOSE, 0, 0);
}

TEST_F(Popups, EscapeAndFocusLossCloseTheChooserWithItsShadow) {
    OpenWindow();
    Click("cmbConverTo");
    CAppMenu* chooser = window_->LastPopup();
    ASSERT_NE(nullptr, chooser);
    HWND shadow = chooser->GetShadow()->GetHWND();
    SendMessage(chooser->GetHWND(), WM_KEYDOWN, 'A', 0);
    PumpFor(100);
    EXPECT_TRUE(IsWindow(chooser->GetHWND()));
    SendMessage(chooser->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitClosed(chooser));
    EXPECT_FALSE(IsWindow(shadow));

    Click("cmbConverTo");
    chooser = window_->LastPopup();
    ASSERT_TRUE(IsWindow(chooser->GetHWND()));
    SendMessage(chooser->GetHWND(), WM_KILLFOCUS, reinterpret_cast<WPARAM>(window_->GetHWND()), 0);
    EXPECT_TRUE(WaitClosed(chooser));
}

}  // namespace
