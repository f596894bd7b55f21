// The skin at 100 %, 150 % and 200 %: sizes, paddings, fonts and pictures grow with the DPI,
// renders of the main window, the main menu and the chooser at each for people to look at,
// and a live window that follows a DPI change. Also where the frame's sizing margins lie.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "TempFolder.h"

namespace {

struct DpiCase {
    int dpi;
    const char* name;
};

const DpiCase kDpis[] = {{96, "96"}, {144, "144"}, {192, "192"}};

class DpiScale : public testing::TestWithParam<DpiCase> {
protected:
    void SetUp() override { ASSERT_TRUE(skinscreens::UseEmbeddedSkin(nullptr)); }
    int Px(int skinUnits) const { return MulDiv(skinUnits, GetParam().dpi, 96); }
    std::string Png(const char* what) const {
        return RenderFolder() + "dpi-" + GetParam().name + "-" + what + ".png";
    }
    // Builds a layout into a windowless manager at the case's DPI; null (with a failure) when it cannot.
    CControlUI* BuildAt(CPaintManagerUI& manager, const char* layout) {
        manager.SetDpi(GetParam().dpi);
        CDialogBuilder builder;
        CControlUI* root = builder.Create(layout, nullptr, &manager);
        EXPECT_NE(root, nullptr) << builder.GetLastErrorMessage();
        if (root) manager.AttachDialog(root);
        return root;
    }
    static int Width(CControlUI* control) { return control->GetPos().right - control->GetPos().left; }
    static int Height(CControlUI* control) { return control->GetPos().bottom - control->GetPos().top; }
    std::string error_;
};

TEST_P(DpiScale, ControlsFontsAndTheWindowGrowWithTheDpi) {
    CPaintManagerUI manager;
    manager.SetDpi(GetParam().dpi);
    ASSERT_TRUE(skinscreens::BuildMainWindow(manager, &error_)) << error_;
    EXPECT_EQ(manager.GetInitSize().cx, Px(800));
    EXPECT_EQ(manager.GetMinInfo().cy, Px(500));
    EXPECT_EQ(manager.GetCaptionRect().bottom, Px(90));
    const SIZE size = manager.GetInitSize();
    ASSERT_TRUE(COffscreenRenderer::RenderManager(manager, Png("main").c_str(), &error_, size.cx, size.cy))
        << error_;

    CControlUI* close = manager.FindControl(std::string("closebtn"));
    CControlUI* start = manager.FindControl(std::string("btnStart"));
    CControlUI* status = manager.FindControl(std::string("txtStatus"));
    ASSERT_TRUE(close && start && status);
    EXPECT_EQ(Width(close), Px(28));
    EXPECT_EQ(Height(start), Px(40));
    EXPECT_EQ(Width(start), Px(140));
    EXPECT_EQ(Height(status), Px(24));
    // The status line sits at the bottom of the window, as at 100 %.
    EXPECT_EQ(status->GetPos().bottom, size.cy);
    // The button's text has the room it has at 100 %: its font grew with it.
    const TEXTMETRICW& font = manager.GetFontInfo(3)->tm;
    EXPECT_GE(font.tmHeight, Px(14) - 1);
    EXPECT_LE(font.tmHeight, Px(14) + Px(6));
}

TEST_P(DpiScale, TheMenuAndTheChooserGrowWithTheDpi) {
    {
        CPaintManagerUI manager;
        ASSERT_NE(BuildAt(manager, "menu.xml"), nullptr);
        const SIZE size = manager.GetInitSize();
        ASSERT_GT(size.cx, 0);
        ASSERT_TRUE(COffscreenRenderer::RenderManager(manager, Png("menu").c_str(), &error_, size.cx, size.cy,
                                                      0xFF808080))
            << error_;
    }
    CPaintManagerUI manager;
    ASSERT_NE(BuildAt(manager, "menutype.xml"), nullptr);
    ASSERT_TRUE(skinscreens::FillSampleChooser(manager, &error_)) << error_;
    ASSERT_TRUE(
        COffscreenRenderer::RenderManager(manager, Png("chooser").c_str(), &error_, Px(400), Px(400), 0xFF808080))
        << error_;
    auto* left = static_cast<CListUI*>(manager.FindControl(std::string("listCatLeft")));
    ASSERT_NE(left, nullptr);
    ASSERT_GT(left->GetCount(), 0);
    // Rows given their height in skin units are laid out at the DPI's.
    EXPECT_EQ(Height(left->GetItemAt(0)), Px(36));
}

TEST_P(DpiScale, BothRowFormsGrowWithTheDpi) {
    struct Form {
        const char* layout;
        int height;
        int pictureWidth;
    };
    for (const Form& form : {Form{"item.xml", 100, 136}, Form{"itemCompact.xml", 40, 48}}) {
        CPaintManagerUI manager;
        CControlUI* root = BuildAt(manager, form.layout);
        ASSERT_NE(root, nullptr);
        root->SetBkColor(0xFF485464);
        const std::string png = Png(form.layout);
        ASSERT_TRUE(COffscreenRenderer::RenderManager(manager, png.c_str(), &error_, Px(700), Px(form.height)))
            << error_;
        EXPECT_EQ(root->GetFixedHeight(), Px(form.height));
        CControlUI* picture = manager.FindControl(std::string("btnPreview"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(Width(picture), Px(form.pictureWidth)) << form.layout;
        for (const char* name : {"lblName", "lblSrcType", "lblSrcReslution", "lblSrcTime", "lblDstType", "lblProgress"}) {
            EXPECT_NE(manager.FindControl(std::string(name)), nullptr) << form.layout << " " << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dpis, DpiScale, testing::ValuesIn(kDpis),
                         [](const testing::TestParamInfo<DpiCase>& info) { return std::string(info.param.name); });

TEST(DpiChange, ALiveWindowIsLaidOutAgainAtTheNewDpi) {
    ASSERT_TRUE(skinscreens::UseEmbeddedSkin(nullptr));
    TestWindow window("main.xml");
    ASSERT_TRUE(window.Open());
    const int before = window.Manager().GetDpi();
    const int after = before == 144 ? 192 : 144;
    RECT suggested = {20, 20, 20 + MulDiv(800, after, 96), 20 + MulDiv(500, after, 96)};
    SendMessageW(window.GetHWND(), WM_DPICHANGED, MAKEWPARAM(after, after), reinterpret_cast<LPARAM>(&suggested));
    window.Pump();
    EXPECT_EQ(window.Manager().GetDpi(), after);
    RECT client;
    GetClientRect(window.GetHWND(), &client);
    EXPECT_EQ(client.right, suggested.right - suggested.left);
    CControlUI* close = window.Manager().FindControl(std::string("closebtn"));
    ASSERT_NE(close, nullptr);
    window.Manager().UpdateLayout();
    EXPECT_EQ(close->GetPos().right - close->GetPos().left, MulDiv(28, after, 96));
}

struct EdgeCase {
    POINT pt;
    LRESULT expected;
};

TEST(SizingEdges, EachMarginAndCornerResizesItsWay) {
    const RECT client = {0, 0, 800, 500};
    const RECT box = {4, 4, 6, 6};
    const EdgeCase cases[] = {
        {{0, 250}, HTLEFT},          {{3, 250}, HTLEFT},           {{4, 250}, HTNOWHERE},
        {{799, 250}, HTRIGHT},       {{794, 250}, HTRIGHT},        {{793, 250}, HTNOWHERE},
        {{400, 0}, HTTOP},           {{400, 499}, HTBOTTOM},       {{400, 494}, HTBOTTOM},
        {{0, 0}, HTTOPLEFT},         {{10, 1}, HTTOPLEFT},         {{799, 0}, HTTOPRIGHT},
        {{0, 499}, HTBOTTOMLEFT},    {{799, 499}, HTBOTTOMRIGHT},  {{790, 496}, HTBOTTOMRIGHT},
        {{797, 490}, HTBOTTOMRIGHT}, {{400, 250}, HTNOWHERE},      {{-1, 250}, HTNOWHERE},
    };
    for (const EdgeCase& c : cases) {
        EXPECT_EQ(SizingEdgeAt(c.pt, client, box), c.expected) << c.pt.x << "," << c.pt.y;
    }
}

}  // namespace
