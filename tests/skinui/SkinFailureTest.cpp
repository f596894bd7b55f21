// Bad skins fail window creation cleanly; a missing picture only draws nothing.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "TempFolder.h"

namespace {

struct BadArchive {
    const char* what;
    int resource;
    const char* skinFile;
};

const BadArchive kBadArchives[] = {
    {"missing_resource", 999, "main.xml"},
    {"truncated_archive", kTruncatedSkinResource, "main.xml"},
    {"damaged_archive", kDamagedSkinResource, "audio_aac.png"},
    {"missing_layout", kSkinResource, "nothere.xml"},
    {"picture_as_layout", kSkinResource, "logo.png"},
};

class BadSkin : public testing::TestWithParam<BadArchive> {};

TEST_P(BadSkin, MakesWindowCreationFailWithAReason) {
    TestWindow window(GetParam().skinFile, GetParam().resource);
    EXPECT_FALSE(window.Open());
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_FALSE(window.GetSkinError().empty());
    // The good skin works again afterwards.
    TestWindow good("main.xml");
    EXPECT_TRUE(good.Open()) << good.GetSkinError();
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSkin, testing::ValuesIn(kBadArchives),
                         [](const testing::TestParamInfo<BadArchive>& info) { return info.param.what; });

class LooseSkin : public testing::Test {
protected:
    void SetUp() override {
        skinui::SkinResources::ClearZip();
        CPaintManagerUI::SetResourcePath(folder_.Path().c_str());
    }
    void TearDown() override {
        CPaintManagerUI::SetResourcePath("");
        skinscreens::UseEmbeddedSkin(nullptr);
    }
    TempFolder folder_;
};

TEST_F(LooseSkin, AMalformedLayoutFailsCreationWithTheLine) {
    ASSERT_TRUE(WriteTextFile(folder_.File("broken.xml"), "<Window>\n<VerticalLayout>\n<Label text='x'>\n</Window>"));
    TestWindow window("broken.xml");
    EXPECT_FALSE(window.Open(UILIB_FILE));
    EXPECT_NE(window.GetSkinError().find("not well-formed"), std::string::npos) << window.GetSkinError();
}

TEST_F(LooseSkin, AMissingPictureDrawsNothingAndTheLayoutStillBuilds) {
    ASSERT_TRUE(WriteTextFile(folder_.File("pictures.xml"),
                              "<Window size='200,100'><HorizontalLayout bkcolor='#FF102030'>"
                              "<Button name='gone' width='100' normalimage='missing.png' foreimage='"
                              "file=\"" + folder_.File("absent.jpg") + "\" dest=\"0,0,10,10\"'/>"
                              "<Unknown name='skipped'><Label name='inner'/></Unknown>"
                              "<Label name='after' text='still here'/></HorizontalLayout></Window>"));
    TestWindow window("pictures.xml");
    ASSERT_TRUE(window.Open(UILIB_FILE)) << window.GetSkinError();
    EXPECT_NE(window.Find<CControlUI>("gone"), nullptr);
    EXPECT_EQ(window.Find<CControlUI>("skipped"), nullptr);  // no factory makes it: skipped whole
    EXPECT_EQ(window.Find<CControlUI>("inner"), nullptr);
    EXPECT_EQ(window.Find<CControlUI>("after")->GetPos().left, 100);
    EXPECT_EQ(CRenderEngine::LoadSkinImage("missing.png"), nullptr);
    std::string error;
    EXPECT_TRUE(COffscreenRenderer::RenderManager(window.Manager(), folder_.File("out.png").c_str(), &error)) << error;
}

TEST_F(LooseSkin, PicturesComeFromFullPathsOnDiskInEveryFormat) {
    ASSERT_TRUE(skinscreens::WriteSamplePicture(folder_.File("preview.jpg")));
    auto jpeg = CRenderEngine::LoadSkinImage(folder_.File("preview.jpg"));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->Width(), 320);
    EXPECT_EQ(jpeg->Height(), 180);
    EXPECT_FALSE(jpeg->HasAlpha());
    ASSERT_TRUE(skinscreens::UseEmbeddedSkin(nullptr));
    auto png = CRenderEngine::LoadSkinImage("menu_bk.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), 50);
    EXPECT_EQ(png->Height(), 30);
    EXPECT_TRUE(png->HasAlpha());
    auto bmp = CRenderEngine::LoadSkinImage("horizontal_border.bmp");
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Height(), 1);
    ASSERT_TRUE(WriteTextFile(folder_.File("fake.jpg"), "not a picture"));
    EXPECT_EQ(CRenderEngine::LoadSkinImage(folder_.File("fake.jpg")), nullptr);
}

}  // namespace
