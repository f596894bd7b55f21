// PNG renders of the skin for people to look at (in skinui-renders beside the test program),
// and the offscreen renderer's own promises.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "TempFolder.h"

namespace {

class Renders : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(skinscreens::UseEmbeddedSkin(nullptr)); }
    // The PNG is there, has the size asked for, and is not one flat colour.
    void ExpectPicture(const std::string& png, int width, int height) {
        std::string bytes;
        ASSERT_TRUE(skinui::SkinResources::ReadDiskFile(png, bytes)) << png;
        auto image = SkinImage::Decode(bytes);
        ASSERT_NE(image, nullptr) << png;
        EXPECT_EQ(image->Width(), width);
        EXPECT_EQ(image->Height(), height);
        const uint32_t* pixels = image->Pixels();
        EXPECT_FALSE(std::all_of(pixels, pixels + width * height, [&](uint32_t p) { return p == pixels[0]; }));
    }
    std::string folder_ = RenderFolder();
    std::string error_;
};

TEST_F(Renders, TheMainWindowEmptyAndWithRows) {
    ASSERT_TRUE(skinscreens::RenderMainEmpty(folder_ + "screen-main-empty.png", &error_)) << error_;
    ExpectPicture(folder_ + "screen-main-empty.png", 800, 500);
    ASSERT_TRUE(skinscreens::WriteSamplePicture(folder_ + "sample-preview.jpg"));
    ASSERT_TRUE(skinscreens::RenderMainWithRows(folder_ + "screen-main-rows.png", folder_ + "sample-preview.jpg",
                                                &error_))
        << error_;
    ExpectPicture(folder_ + "screen-main-rows.png", 800, 500);
}

TEST_F(Renders, TheMainMenuAndTheChooser) {
    ASSERT_TRUE(skinscreens::RenderMainMenu(folder_ + "screen-menu.png", &error_)) << error_;
    ExpectPicture(folder_ + "screen-menu.png", 190, 417);
    ASSERT_TRUE(skinscreens::RenderChooser(folder_ + "screen-chooser.png", &error_)) << error_;
    ExpectPicture(folder_ + "screen-chooser.png", 400, 400);
}

TEST_F(Renders, EveryLayoutOfTheSkin) {
    std::vector<std::string> written;
    ASSERT_TRUE(skinscreens::RenderEveryLayout(folder_, &written, &error_)) << error_;
    EXPECT_EQ(written.size(), 10u);
}

TEST_F(Renders, ALiveWindowDrawsWithoutBeingShown) {
    TestWindow window("main.xml");
    ASSERT_TRUE(window.Open());
    ShowWindow(window.GetHWND(), SW_HIDE);
    ASSERT_TRUE(COffscreenRenderer::RenderManager(window.Manager(), (folder_ + "live-main.png").c_str(), &error_))
        << error_;
    ExpectPicture(folder_ + "live-main.png", 800, 500);
}

TEST_F(Renders, AnUnwritablePathIsAnError) {
    EXPECT_FALSE(COffscreenRenderer::RenderLayout("menu.xml", 0, 0, "Q:\\no\\such\\folder\\x.png", nullptr, &error_));
    EXPECT_FALSE(error_.empty());
    EXPECT_FALSE(COffscreenRenderer::RenderLayout("nothere.xml", 10, 10, "x.png", nullptr, &error_));
    EXPECT_NE(error_.find("nothere.xml"), std::string::npos);
}

}  // namespace
