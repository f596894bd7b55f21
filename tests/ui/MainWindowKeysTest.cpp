// The file list by keyboard and mouse through the real main window: Ctrl-clicks choose rows,
// Delete removes them (never a row being converted), Ctrl+A takes every row, Enter opens a
// converted row's folder (and presses a button the keyboard is on), and the rows' right-click
// menu offers what the chosen rows allow and carries it out; the wheel scrolls the lists, the chooser's included; the chooser's tabs open
// on their first category, and the chooser opens at its button, inside the work area, wherever
// the window is.
#include <windows.h>

#include <string>
#include <vector>

#include "../skinui/HeldKeys.h"
#include "AppConfig.h"
#include "AppMenuEx.h"
#include "Catalog.h"
#include "ItemList.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "RowMenu.h"
#include "RunRows.h"
#include "Utf8.h"

namespace {

class MainWindowKeys : public MainWindowFixture {
protected:
    MainWindowKeys() : MainWindowFixture(ToolKind::kFake) {}

    // Files the fake converter probes and converts at once, unless a file has orders of its own.
    void DropFiles(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            if (!FileExists(output_.File(name))) {
                ASSERT_TRUE(WriteTextFile(output_.File(name), "media"));
            }
            paths.push_back(output_.File(name));
        }
        const int before = FileList()->GetCount();
        Drop(paths);
        ASSERT_TRUE(PumpUntil([&] { return FileList()->GetCount() == before + static_cast<int>(names.size()); }));
    }
    void Orders(const std::string& name, const std::string& orders) {
        ASSERT_TRUE(WriteTextFile(output_.File(name), "media"));
        ASSERT_TRUE(WriteTextFile(output_.File(name) + ".fake", orders));
    }
    void OpenWindowWithOutputFolder() {
        GetAppConfig()->savepath = output_.File("out\\");
        CreateDirectoryW(Utf8ToWide(output_.File("out")).c_str(), nullptr);
        OpenWindow();
        SetForegroundWindow(window_->GetHWND());
        SetFocus(window_->GetHWND());
    }
    // A real click on a row (scrolled into view first), with the keys given in the message.
    void ClickRow(int row, UINT keys = 0, bool right = false) {
        CListUI* list = FileList();
        list->EnsureVisible(row);
        window_->PaintManager().UpdateLayout();
        const RECT& r = list->GetItemAt(row)->GetPos();
        // Over the row's name, clear of its buttons.
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, r.top + 8);
        HWND window = window_->GetHWND();
        SendMessage(window, WM_MOUSEMOVE, keys, at);
        SendMessage(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, keys | (right ? MK_RBUTTON : MK_LBUTTON), at);
        SendMessage(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, keys, at);
        PumpFor(50);
    }
    // A key as the system delivers it: posted, through the window's message loop.
    void Key(WPARAM key) {
        PostMessage(window_->GetHWND(), WM_KEYDOWN, key, 0);
        PumpFor(50);
    }
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        auto list = LockItemList();
        for (const MediaItem* item : list->rows) names.push_back(item->fileName);
        return names;
    }
    CControlUI* Named(CAppMenu* popup, const char* name) {
        return popup->GetPaintManager().FindControl(std::string(name));
    }
    bool RunOver() {
        return !window_->Batch().Summary().Active() && Find("btnStart")->GetText() == "开始转换";
    }
};

TEST_F(MainWindowKeys, CtrlClickedRowsGoWithDeleteAndCtrlATakesEveryRow) {
    OpenWindowWithOutputFolder();
    DropFiles({"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4", "f.mp4"});
    CListUI* list = FileList();
    ClickRow(0);
    ClickRow(2, MK_CONTROL);
    ClickRow(5, MK_CONTROL);
    EXPECT_EQ((std::vector<int>{0, 2, 5}), list->GetSelectedItems());
    EXPECT_EQ(list, window_->PaintManager().GetFocus());
    list->EnsureVisible(0);
    Render("keys-three-selected");

    Key(VK_DELETE);
    EXPECT_EQ((std::vector<std::string>{"b.mp4", "d.mp4", "e.mp4"}), RowNames());
    EXPECT_EQ(3, list->GetCount());
    EXPECT_TRUE(list->GetSelectedItems().empty());

    {
        HeldKeys ctrl{VK_CONTROL};
        Key('A');
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2}), list->GetSelectedItems());
    list->EnsureVisible(list->GetCurSel());
    Render("keys-all-selected-focused");
    // With the keyboard in the folder field Delete is the field's: no row goes.
    window_->PaintManager().SetFocus(Find("edtImageSavePath"));
    Key(VK_DELETE);
    EXPECT_EQ(3, list->GetCount());
    window_->PaintManager().SetFocus(list);
    Key(VK_DELETE);
    EXPECT_EQ(0, list->GetCount());
    EXPECT_TRUE(Find("centerGuide")->IsVisible());
}

TEST_F(MainWindowKeys, RowsBeingConvertedAreNeverRemoved) {
    GetAppConfig()->maxthread = 1;
    OpenWindowWithOutputFolder();
    Orders("slow.mp4", "convert-sleep=3000\n");
    DropFiles({"slow.mp4", "next.mp4", "last.mp4"});
    CListUI* list = FileList();
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return ProgressOf(list, 0)->GetTag() == kRowConverting; }, 20000));
    ClickRow(0);
    {
        HeldKeys ctrl{VK_CONTROL};
        Key('A');
    }
    // The menu says the converting row cannot go.
    ClickRow(1, 0, true);
    auto* menu = dynamic_cast<CRowMenu*>(window_->LastPopup());
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), list->GetSelectedItems()) << "a right click inside keeps the selection";
    EXPECT_FALSE(Named(menu, kRowMenuRemove)->IsEnabled());
    SendMessage(menu->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    PumpUntil([&] { return !IsWindow(menu->GetHWND()); }, 5000);

    window_->PaintManager().SetFocus(list);
    Key(VK_DELETE);
    EXPECT_EQ(std::vector<std::string>{"slow.mp4"}, RowNames());
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, 30000));
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
}

TEST_F(MainWindowKeys, TheRowMenuOpensTheOutputFolderAndShowsTheSourceInExplorer) {
    OpenWindowWithOutputFolder();
    DropFiles({"a.mp4", "b.mp4", "c.mp4"});
    CListUI* list = FileList();
    ClickRow(0);
    ClickRow(2, MK_CONTROL);
    // A right click outside the selection makes that row the selection, then its menu opens.
    ClickRow(1, 0, true);
    EXPECT_EQ(std::vector<int>{1}, list->GetSelectedItems());
    auto* menu = dynamic_cast<CRowMenu*>(window_->LastPopup());
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(menu->GetHWND()) != FALSE; }, 5000));
    // A waiting row: nothing to convert again or retry, and it may go.
    EXPECT_FALSE(Named(menu, kRowMenuConvertAgain)->IsVisible());
    EXPECT_FALSE(Named(menu, kRowMenuRetry)->IsVisible());
    EXPECT_TRUE(Named(menu, kRowMenuRemove)->IsEnabled());
    RECT r;
    GetWindowRect(menu->GetHWND(), &r);
    const RECT work = WorkAreaOfWindow(window_->GetHWND(), POINT{r.left, r.top});
    RECT inside;
    IntersectRect(&inside, &r, &work);
    EXPECT_TRUE(EqualRect(&inside, &r)) << "the menu lies inside the work area";
    PumpFor(200);
    RenderPopup(menu->GetPaintManager(), "keys-row-menu-waiting");

    shellCalls_.clear();
    Click(menu->GetHWND(), Named(menu, kRowMenuOpenFolder));
    ASSERT_TRUE(PumpUntil([&] { return !shellCalls_.empty(); }, 5000));
    EXPECT_FALSE(IsWindow(menu->GetHWND()));
    EXPECT_EQ("explorer.exe", shellCalls_[0].file);
    EXPECT_EQ(output_.File("out\\"), shellCalls_[0].parameters);

    shellCalls_.clear();
    ClickRow(1, 0, true);
    menu = dynamic_cast<CRowMenu*>(window_->LastPopup());
    ASSERT_NE(nullptr, menu);
    Click(menu->GetHWND(), Named(menu, kRowMenuShowSource));
    ASSERT_TRUE(PumpUntil([&] { return !shellCalls_.empty(); }, 5000));
    EXPECT_EQ("explorer.exe", shellCalls_[0].file);
    EXPECT_EQ("/select,\"" + output_.File("b.mp4") + "\"", shellCalls_[0].parameters);

    ClickRow(1, 0, true);
    menu = dynamic_cast<CRowMenu*>(window_->LastPopup());
    ASSERT_NE(nullptr, menu);
    Click(menu->GetHWND(), Named(menu, kRowMenuRemove));
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 2; }, 5000));
    EXPECT_EQ((std::vector<std::string>{"a.mp4", "c.mp4"}), RowNames());

    // Tab from the list reaches 清空, and Enter presses it.
    window_->PaintManager().SetFocus(list);
    Key(VK_TAB);
    ASSERT_EQ(Find("btnClear"), window_->PaintManager().GetFocus());
    Key(VK_RETURN);
    EXPECT_EQ(0, list->GetCount());
}

TEST_F(MainWindowKeys, EnterOpensAConvertedRowsFolderAndTheMenuConvertsFinishedRowsAgain) {
    OpenWindowWithOutputFolder();
    Orders("bad.mp4", "convert-exit=1\n");
    DropFiles({"good.mp4", "bad.mp4"});
    CListUI* list = FileList();
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, 30000));
    ASSERT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    ASSERT_EQ(static_cast<UINT_PTR>(kRowFailed), ProgressOf(list, 1)->GetTag());

    shellCalls_.clear();
    ClickRow(1);
    Key(VK_RETURN);
    EXPECT_TRUE(shellCalls_.empty()) << "a failed row has no folder to open";
    ClickRow(0);
    Key(VK_RETURN);
    ASSERT_EQ(1u, shellCalls_.size());
    EXPECT_EQ("explorer.exe", shellCalls_[0].file);
    EXPECT_EQ(output_.File("out\\"), shellCalls_[0].parameters);

    // Both rows: convert again for both, retry for the failed one.
    ClickRow(1, MK_SHIFT);
    ClickRow(1, 0, true);
    auto* menu = dynamic_cast<CRowMenu*>(window_->LastPopup());
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(menu->GetHWND()) != FALSE; }, 5000));
    EXPECT_TRUE(Named(menu, kRowMenuConvertAgain)->IsVisible());
    EXPECT_TRUE(Named(menu, kRowMenuRetry)->IsVisible());
    RECT r;
    GetWindowRect(menu->GetHWND(), &r);
    EXPECT_EQ(menu->GetPaintManager().GetInitSize().cy, r.bottom - r.top) << "as high as the rows shown";
    PumpFor(200);
    RenderPopup(menu->GetPaintManager(), "keys-row-menu-finished");
    ASSERT_TRUE(WriteTextFile(output_.File("bad.mp4") + ".fake", ""));
    // Long enough after the start button last changed that a start is no double click's rest.
    ASSERT_TRUE(PumpUntil([&] { return !window_->StartButtonJustChanged(); }, 5000));
    Click(menu->GetHWND(), Named(menu, kRowMenuRetry));
    ASSERT_TRUE(PumpUntil([&] { return ProgressOf(list, 1)->GetTag() == kRowConverted; }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, 30000));
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    EXPECT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 1)->GetTag());
}

TEST_F(MainWindowKeys, TheWheelScrollsTheFileListAndTheChoosersLists) {
    OpenWindowWithOutputFolder();
    DropFiles({"1.mp4", "2.mp4", "3.mp4", "4.mp4", "5.mp4", "6.mp4"});
    CListUI* list = FileList();
    ASSERT_GT(list->GetScrollRange().cy, 0);
    auto wheel = [](HWND window, CControlUI* over, int notches) {
        RECT r = over->GetPos();
        POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(window, &at);
        SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA * notches), MAKELPARAM(at.x, at.y));
    };
    wheel(window_->GetHWND(), list, 1);
    EXPECT_GT(list->GetScrollPos().cy, 0);

    Click("cmbConverTo");
    auto* chooser = dynamic_cast<CAppMenuEx*>(window_->LastPopup());
    ASSERT_NE(nullptr, chooser);
    ASSERT_TRUE(PumpUntil([&] { return chooser->GetCurrentTab() >= 0; }, 5000));
    // The video formats do not all fit: the last ones are below the fold until the wheel turns.
    auto* left = static_cast<CListUI*>(Named(chooser, "listCatLeft"));
    chooser->GetPaintManager().UpdateLayout();
    ASSERT_GT(left->GetScrollRange().cy, 0) << left->GetCount() << " formats fit";
    wheel(chooser->GetHWND(), left, 1);
    EXPECT_GT(left->GetScrollPos().cy, 0);
    wheel(chooser->GetHWND(), left, 20);
    EXPECT_EQ(left->GetScrollRange().cy, left->GetScrollPos().cy) << "to the last format";
    const RECT box = left->GetPos();
    const RECT last = left->GetItemAt(left->GetCount() - 1)->GetPos();
    EXPECT_LE(last.bottom, box.bottom) << "the last format is in view";
    RenderPopup(chooser->GetPaintManager(), "keys-chooser-scrolled");
    EXPECT_TRUE(IsWindow(chooser->GetHWND())) << "the wheel leaves the chooser open";
    SendMessage(chooser->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(MainWindowKeys, EveryChooserTabOpensOnItsFirstCategory) {
    CategoryList categories;
    PresetList presets;
    LoadCatalog(categories, presets);
    OpenWindowWithOutputFolder();
    Click("cmbConverTo");
    auto* chooser = dynamic_cast<CAppMenuEx*>(window_->LastPopup());
    ASSERT_NE(nullptr, chooser);
    ASSERT_TRUE(PumpUntil([&] { return chooser->GetCurrentTab() == 0; }, 5000));
    auto* left = static_cast<CListUI*>(Named(chooser, "listCatLeft"));
    auto* right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
    struct Tab {
        const char* button;
        int index;
    } tabs[] = {{"btnPageAudio", 1}, {"btnPageDevice", 2}};
    for (const Tab& tab : tabs) {
        Click(chooser->GetHWND(), Named(chooser, tab.button));
        ASSERT_EQ(tab.index, chooser->GetCurrentTab()) << tab.button;
        ASSERT_EQ(0, left->GetCurSel()) << tab.button;
        const int firstId = reinterpret_cast<DisplayCategory*>(left->GetItemAt(0)->GetTag())->id;
        int expected = 0;
        for (const auto& preset : presets) expected += preset->categoryId == firstId;
        EXPECT_GT(expected, 0) << tab.button;
        EXPECT_EQ(expected, right->GetCount()) << tab.button;
        for (int row = 0; row < right->GetCount(); ++row) {
            EXPECT_EQ(firstId, reinterpret_cast<EncParamInfo*>(right->GetItemAt(row)->GetTag())->categoryId);
        }
    }
    RenderPopup(chooser->GetPaintManager(), "keys-chooser-device-tab");
    SendMessage(chooser->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(MainWindowKeys, TheChooserOpensAtItsButtonInsideTheWorkAreaWhereverTheWindowIs) {
    OpenWindowWithOutputFolder();
    HWND window = window_->GetHWND();
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    struct Place {
        const char* what;
        int show;
        int x, y;
    } places[] = {
        {"maximised", SW_MAXIMIZE, 0, 0},
        {"at the top left", SW_SHOWNORMAL, work.left, work.top},
        {"at the bottom right", SW_SHOWNORMAL, work.right - 800, work.bottom - 572},
    };
    for (const Place& place : places) {
        ShowWindow(window, place.show);
        if (place.show == SW_SHOWNORMAL) SetWindowPos(window, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PumpFor(200);
        window_->PaintManager().UpdateLayout();
        // The pointer elsewhere: the chooser goes by its button, not by the pointer.
        SetCursorPos(work.left + 5, work.top + 5);
        Click("cmbConverTo");
        CAppMenu* chooser = window_->LastPopup();
        ASSERT_NE(nullptr, chooser) << place.what;
        RECT r, button = Find("cmbConverTo")->GetPos();
        GetWindowRect(chooser->GetHWND(), &r);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&button), 2);
        RECT inside;
        IntersectRect(&inside, &r, &work);
        EXPECT_TRUE(EqualRect(&inside, &r)) << place.what << ": " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
        // Its panel starts at the button's left edge, just below the button or just above it.
        const int border = CShadowWnd::kBorder;
        EXPECT_EQ(button.left - border, r.left) << place.what;
        EXPECT_TRUE(r.top == button.bottom + 2 - border || r.bottom == button.top - 2 + border)
            << place.what << ": " << r.top << "-" << r.bottom << " button " << button.top << "-" << button.bottom;
        SendMessage(chooser->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
        PumpUntil([&] { return !IsWindow(chooser->GetHWND()); }, 5000);
    }
    ShowWindow(window, SW_RESTORE);
}

TEST(PopupBeside, BelowTheControlOrAboveItAlwaysInsideTheWorkArea) {
    const RECT work = {0, 0, 1280, 1000};
    const int border = 8;
    struct Case {
        const char* what;
        RECT control;
        SIZE size;
        RECT expected;
    } cases[] = {
        {"room below", {100, 100, 300, 124}, {400, 400}, {92, 118, 492, 518}},
        {"no room below: above", {100, 900, 300, 924}, {400, 400}, {92, 506, 492, 906}},
        {"near the right edge: pushed left", {1100, 100, 1260, 124}, {400, 400}, {880, 118, 1280, 518}},
        {"near the left edge: not past it", {2, 100, 100, 124}, {400, 400}, {0, 118, 400, 518}},
        {"room on neither side, more below: kept inside", {100, 400, 300, 424}, {400, 900}, {92, 100, 492, 1000}},
        {"room on neither side, more above: kept inside", {100, 500, 300, 524}, {400, 900}, {92, 0, 492, 900}},
    };
    for (const Case& c : cases) {
        const RECT r = PlacePopupBeside(c.control, c.size, work, border);
        EXPECT_TRUE(EqualRect(&r, &c.expected))
            << c.what << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(RowMenuState, FollowsTheChosenRowsStates) {
    struct Case {
        std::vector<RowProgress> rows;
        bool finished, failed, converting, any;
    } cases[] = {
        {{}, false, false, false, false},
        {{kRowWaiting}, false, false, false, true},
        {{kRowConverted}, true, false, false, true},
        {{kRowStoppedByUser}, true, false, false, true},
        {{kRowWaiting, kRowFailed}, true, true, false, true},
        {{kRowConverting, kRowConverted}, true, false, true, true},
    };
    for (const Case& c : cases) {
        const RowMenuState state = RowMenuStateOf(c.rows);
        EXPECT_EQ(c.finished, state.anyFinished);
        EXPECT_EQ(c.failed, state.anyFailed);
        EXPECT_EQ(c.converting, state.anyConverting);
        EXPECT_EQ(c.any, state.any);
    }
    EXPECT_EQ("/select,\"C:\\a b\\c.mp4\"", ExplorerSelectArguments("C:\\a b\\c.mp4"));
}

}  // namespace
