// The popups as a person meets them on a real X screen, bare and under a window manager:
// opened with a real click, what the screen shows inside the popup must be the popup's own
// content (not its shadow's white panel stacked above it), a click on a row must reach the
// row, and Escape must close the popup, never the window under it. Run by on_screen.sh
// (two ctest entries); skipped when run without it.
#include <cstdio>

#include "AppMenuEx.h"
#include "Catalog.h"
#include "GdiObjects.h"
#include "MainWindowFixture.h"
#include "ScreenDriver.h"
#include "SkinImage.h"
#include "Utf8.h"

namespace {

class OnScreen : public MainWindowFixture {
protected:
    void SetUp() override {
        if (ScreenDriver::Mode().empty()) GTEST_SKIP() << "on-screen checks run through tests/ui/on_screen.sh";
        MainWindowFixture::SetUp();
        screen_ = std::make_unique<ScreenDriver>(
            [this](const std::function<bool()>& done, DWORD timeoutMs) { return PumpUntil(done, timeoutMs); });
    }

    void OpenAndFocusWindow() {
        OpenWindow();
        ASSERT_TRUE(PumpUntil([this] { return ScreenDriver::XWindowOf(window_->GetHWND()) != 0; }, 10000));
        ASSERT_TRUE(screen_->FocusWindow(window_->GetHWND()));
    }

    static POINT CentreOnScreen(CControlUI* control) {
        const RECT& r = control->GetPos();
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(control->GetManager()->GetPaintWindow(), &p);
        return p;
    }

    CControlUI* Named(CAppMenu* popup, const char* name) {
        CPaintManagerUI& manager = popup->GetPaintManager();
        return manager.FindSubControlByName(manager.GetRoot(), name);
    }

    // A real click on a main window control opens a popup; it is returned once it and its
    // shadow have drawn themselves.
    CAppMenu* ClickOpen(const char* control) {
        CAppMenu* before = window_->LastPopup();
        EXPECT_TRUE(screen_->ClickAt(CentreOnScreen(Find(control))));
        CAppMenu* popup = nullptr;
        const bool shown = PumpUntil(
            [&] {
                popup = window_->LastPopup();
                if (!popup || popup == before || !IsWindowVisible(popup->GetHWND())) return false;
                CShadowWnd* shadow = popup->GetShadow();
                return shadow && shadow->RedrawCount() > 0 && !shadow->IsRedrawNeeded() &&
                       !GetUpdateRect(popup->GetHWND(), nullptr, FALSE);
            },
            10000);
        EXPECT_TRUE(shown) << control;
        return shown ? popup : nullptr;
    }

    // The popup's content as it draws itself, inside its region less the round corners.
    static RECT ContentRect(CAppMenu* popup) {
        RECT r;
        GetClientRect(popup->GetHWND(), &r);
        InflateRect(&r, -12, -12);
        return r;
    }
    static std::vector<uint32_t> DrawnContent(CAppMenu* popup) {
        CPaintManagerUI& manager = popup->GetPaintManager();
        RECT client;
        GetClientRect(popup->GetHWND(), &client);
        void* bits = nullptr;
        skinui::UniqueBitmap bitmap = skinui::CreateDib32(client.right, client.bottom, &bits);
        skinui::UniqueMemoryDC dc(nullptr);
        {
            skinui::ScopedSelect select(dc.Get(), bitmap.Get());
            manager.PaintTo(dc.Get(), client, client);
            GdiFlush();
        }
        const RECT part = ContentRect(popup);
        std::vector<uint32_t> pixels;
        for (LONG y = part.top; y < part.bottom; ++y) {
            for (LONG x = part.left; x < part.right; ++x) {
                pixels.push_back(static_cast<const uint32_t*>(bits)[y * client.right + x] & 0xFFFFFF);
            }
        }
        return pixels;
    }

    // Waits until the screen shows the popup's own content where the popup lies; the share of
    // matching pixels last seen is reported.
    double ScreenShowsContent(CAppMenu* popup, const char* shotName) {
        const std::vector<uint32_t> drawn = DrawnContent(popup);
        RECT onScreen = ContentRect(popup);
        MapWindowPoints(popup->GetHWND(), nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
        double share = 0.0;
        const DWORD start = GetTickCount();
        do {
            share = DrawnContentShare(drawn, screen_->Grab(onScreen));
        } while (share < kEnough && GetTickCount() - start < 5000);
        SaveScreenshot(shotName);
        return share;
    }

    // The whole screen into renders\<name>.png beside the test program, for people to look at.
    void SaveScreenshot(const std::string& name) {
        const std::string folder = TestBinaryFolder() + "renders\\";
        CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
        const std::string file = folder + "onscreen-" + ScreenDriver::Mode() + "-" + name + ".png";
        DeleteFileW(Utf8ToWide(file).c_str());
        screen_->Screenshot(file);
    }

    bool WaitClosed(CAppMenu* popup) {
        return PumpUntil([popup] { return !IsWindow(popup->GetHWND()); }, 5000);
    }

    static constexpr double kEnough = 0.9;
    std::unique_ptr<ScreenDriver> screen_;
};

TEST_F(OnScreen, ChooserShowsItsContentTakesAPresetClickAndClosesOnEscape) {
    OpenAndFocusWindow();
    CAppMenu* chooser = ClickOpen("cmbConverTo");
    ASSERT_NE(nullptr, chooser);
    EXPECT_GE(ScreenShowsContent(chooser, "chooser"), kEnough);

    // A real click on the first category, then on its second preset.
    auto* left = static_cast<CListUI*>(Named(chooser, "listCatLeft"));
    auto* right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
    ASSERT_GT(left->GetCount(), 0);
    ASSERT_TRUE(screen_->ClickAt(CentreOnScreen(left->GetItemAt(0))));
    ASSERT_TRUE(PumpUntil([right] { return right->GetCount() >= 2; }, 5000));
    const auto* preset = reinterpret_cast<const EncParamInfo*>(right->GetItemAt(1)->GetTag());
    const int presetId = preset->presetId;
    const DWORD clicked = GetTickCount();
    ASSERT_TRUE(screen_->ClickAt(CentreOnScreen(right->GetItemAt(1))));
    ASSERT_TRUE(WaitClosed(chooser));
    std::printf("chooser closed %lu ms after the preset click was sent\n", GetTickCount() - clicked);
    EXPECT_EQ(presetId, currentPreset.presetId);
    EXPECT_EQ(DescribePreset(currentPreset), Find("cmbConverTo")->GetText());
    EXPECT_FALSE(IsWindow(chooser->GetShadow() ? chooser->GetShadow()->GetHWND() : nullptr));

    // Escape while the chooser is open closes the chooser and leaves the program running.
    chooser = ClickOpen("cmbConverTo");
    ASSERT_NE(nullptr, chooser);
    ASSERT_TRUE(screen_->PressKey("Escape"));
    ASSERT_TRUE(WaitClosed(chooser));
    EXPECT_TRUE(IsWindow(window_->GetHWND()));
    EXPECT_FALSE(quitSeen_);
}

TEST_F(OnScreen, MainMenuShowsItsRowsAndARowClickRunsItsCommand) {
    OpenAndFocusWindow();
    CAppMenu* menu = ClickOpen("menubtn");
    ASSERT_NE(nullptr, menu);
    EXPECT_GE(ScreenShowsContent(menu, "menu"), kEnough);

    updateChecks_.clear();
    ASSERT_TRUE(screen_->ClickAt(CentreOnScreen(Named(menu, "menuCheckUpdate"))));
    ASSERT_TRUE(WaitClosed(menu));
    ASSERT_TRUE(PumpUntil([this] { return !updateChecks_.empty(); }, 5000));
    EXPECT_EQ(std::vector<bool>{true}, updateChecks_);
    EXPECT_TRUE(IsWindow(window_->GetHWND()));
    EXPECT_FALSE(quitSeen_);
}

}  // namespace
