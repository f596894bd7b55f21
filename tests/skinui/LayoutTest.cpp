// The main window's layout with its convert page, laid out at 800 x 500 in a real window.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"

namespace {

struct Placement {
    const char* name;
    RECT rect;
};

// Worked out from main.xml and pageConvert.xml: header 64, body 411, line 1, status 24.
const Placement kPlacements[] = {
    {"menubtn", {688, 0, 716, 28}},
    {"minbtn", {716, 0, 744, 28}},
    {"maxbtn", {744, 0, 772, 28}},
    {"closebtn", {772, 0, 800, 28}},
    {"btnLogo", {10, 15, 42, 47}},
    {"btnAddFile", {10, 68, 110, 94}},
    {"btnAddFileCenter", {330, 237, 470, 273}},
    {"btnClear", {30, 414, 90, 438}},
    {"cmbConverTo", {260, 414, 470, 438}},
    {"edtImageSavePath", {90, 444, 486, 469}},
    {"btnOpenFolder", {496, 444, 580, 470}},
    {"btnSelSavePath", {446, 447, 464, 465}},
    {"btnStart", {620, 420, 760, 460}},
    {"txtStatus", {6, 476, 776, 500}},
    {"btnCheckUpdate", {782, 478, 794, 494}},
};

class MainLayout : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window_.Open()) << window_.GetSkinError(); }
    TestWindow window_{"main.xml"};
};

TEST_F(MainLayout, PlacesTheNamedControlsWhereTheLayoutPutsThem) {
    for (const Placement& p : kPlacements) {
        CControlUI* control = window_.Find<CControlUI>(p.name);
        ASSERT_NE(control, nullptr) << p.name;
        const RECT& rc = control->GetPos();
        EXPECT_TRUE(EqualRect(&rc, &p.rect))
            << p.name << " is at " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

TEST_F(MainLayout, StartsWithTheGuideShownAndTheListAndRestoreButtonHidden) {
    EXPECT_FALSE(window_.Find<CControlUI>("restorebtn")->IsVisible());
    EXPECT_TRUE(window_.Find<CControlUI>("maxbtn")->IsVisible());
    EXPECT_TRUE(window_.Find<CControlUI>("centerGuide")->IsVisible());
    EXPECT_FALSE(window_.Find<CListUI>("lstFile")->IsVisible());
    EXPECT_TRUE(window_.Find<COptionUI>("pageConvert")->IsSelected());
}

// During a run the list buttons are hidden and start and the format button disabled: the
// bottom row keeps its places and the disabled buttons look disabled.
TEST_F(MainLayout, TheRunStateKeepsTheBottomRowInPlaceAndShowsTheDisabledButtons) {
    const RECT format = window_.Find<CControlUI>("cmbConverTo")->GetPos();
    const RECT folder = window_.Find<CControlUI>("edtImageSavePath")->GetPos();
    auto centrePixel = [this](const char* name) {
        const RECT& r = window_.Find<CControlUI>(name)->GetPos();
        std::string error, png = RenderFolder() + "run-state-" + name + ".png", bytes;
        EXPECT_TRUE(COffscreenRenderer::RenderManager(window_.Manager(), png.c_str(), &error)) << error;
        EXPECT_TRUE(skinui::SkinResources::ReadDiskFile(png, bytes));
        auto image = SkinImage::Decode(bytes);
        // A point of the face left of the text.
        return image ? image->Pixels()[((r.top + r.bottom) / 2) * image->Width() + r.left + 6] : 0u;
    };
    const uint32_t startEnabled = centrePixel("btnStart");

    window_.Find<CControlUI>("btnClear")->SetVisible(false);
    window_.Find<CControlUI>("btnDel")->SetVisible(false);
    window_.Find<CControlUI>("btnStart")->SetEnabled(false);
    window_.Find<CControlUI>("cmbConverTo")->SetEnabled(false);
    window_.Manager().UpdateLayout();
    const RECT formatInRun = window_.Find<CControlUI>("cmbConverTo")->GetPos();
    EXPECT_TRUE(EqualRect(&format, &formatInRun))
        << "the format button moved to " << formatInRun.left << ".." << formatInRun.right;
    EXPECT_TRUE(EqualRect(&folder, &window_.Find<CControlUI>("edtImageSavePath")->GetPos()));
    EXPECT_NE(startEnabled, centrePixel("btnStart"));
}

TEST_F(MainLayout, CarriesTheWindowAttributesAndTextsOfTheSkin) {
    CPaintManagerUI& pm = window_.Manager();
    EXPECT_EQ(pm.GetInitSize().cx, 800);
    EXPECT_EQ(pm.GetMinInfo().cy, 500);
    EXPECT_EQ(pm.GetCaptionRect().bottom, 90);
    EXPECT_EQ(pm.GetRoundCorner().cx, 5);
    EXPECT_EQ(pm.GetFontCount(), 7);  // the page's own fonts do not join the window's table
    EXPECT_EQ(pm.GetFontInfo(3)->iSize, 14);
    EXPECT_TRUE(pm.GetFontInfo(3)->bBold);
    EXPECT_EQ(pm.GetDefaultFontInfo()->sFontName, "SimSun");
    EXPECT_EQ(window_.Find<CControlUI>("btnAddFile")->GetText(), "{b}+添加文件{/b}");
    EXPECT_EQ(window_.Find<CControlUI>("btnAddFile")->GetToolTip(), "点击添加音视频进来，批量拖放文件到这里也可以哦");
    EXPECT_EQ(window_.Find<CControlUI>("btnAddFileCenter")->GetToolTip(),
              "点击添加音视频进来，批量拖放文件到这里也可以哦~");
    EXPECT_EQ(window_.Find<CControlUI>("btnStart")->GetFont(), 3);
    EXPECT_EQ(window_.Find<CControlUI>("lblTitle")->GetText(), "Ostrevia");
    EXPECT_EQ(window_.Find<CControlUI>("edtImageSavePath")->IsMouseEnabled(), true);  // a path may be typed in
    EXPECT_STREQ(window_.Find<CControlUI>("txtStatus")->GetClass(), "TextUI");
}

TEST_F(MainLayout, ShowsRowsFromTheRowLayoutAHundredPixelsEach) {
    auto* list = window_.Find<CListUI>("lstFile");
    AddRows(window_.Manager(), *list, 3);
    window_.Find<CControlUI>("centerGuide")->SetVisible(false);
    list->SetVisible(true);
    window_.Manager().UpdateLayout();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetPos().top, 100);
    for (int i = 0; i < 3; ++i) {
        const RECT& rc = list->GetItemAt(i)->GetPos();
        EXPECT_EQ(rc.bottom - rc.top, 100) << "row " << i;
        EXPECT_EQ(rc.top, 101 + 100 * i) << "row " << i;  // under the one-pixel header
        EXPECT_EQ(rc.left, 0);
    }
    // A row's parent's parent is the list; its controls are found within it.
    EXPECT_EQ(list->GetItemAt(1)->GetParent()->GetParent(), list);
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(1)->GetInterface("Container"));
    EXPECT_EQ(row->FindSubControl("lblName")->GetText(), "row 1.avi");
    EXPECT_EQ(row->FindSubControl("lblDstSize")->GetText(), "自动");
    const RECT& preview = row->FindSubControl("btnPreview")->GetPos();
    EXPECT_EQ(preview.right - preview.left, 136);
}

TEST(Maximise, FillsTheWorkAreaWhereverTheTaskbarIs) {
    const struct {
        const char* taskbar;
        RECT monitor, work;
        POINT position, size;
    } cases[] = {
        {"bottom", {0, 0, 1280, 1024}, {0, 0, 1280, 984}, {0, 0}, {1280, 984}},
        {"left", {0, 0, 1280, 1024}, {40, 0, 1280, 1024}, {40, 0}, {1240, 1024}},
        {"top", {0, 0, 1280, 1024}, {0, 30, 1280, 1024}, {0, 30}, {1280, 994}},
        {"left, second monitor", {1280, 0, 2560, 1024}, {1320, 0, 2560, 1024}, {40, 0}, {1240, 1024}},
    };
    for (const auto& c : cases) {
        MINMAXINFO info = {};
        FitMaximisedToWorkArea(c.monitor, c.work, info);
        EXPECT_EQ(c.position.x, info.ptMaxPosition.x) << c.taskbar;
        EXPECT_EQ(c.position.y, info.ptMaxPosition.y) << c.taskbar;
        EXPECT_EQ(c.size.x, info.ptMaxSize.x) << c.taskbar;
        EXPECT_EQ(c.size.y, info.ptMaxSize.y) << c.taskbar;
    }
}

}  // namespace
