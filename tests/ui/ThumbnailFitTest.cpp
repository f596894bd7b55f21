// The preview fit: the worked table of picture sizes and where each lands in the box.
#include <gtest/gtest.h>

#include "ThumbnailFit.h"

namespace {

struct FitCase {
    int width, height;
    RECT expected;
};

const FitCase kFitCases[] = {
    {1920, 1080, {0, 6, 139, 84}},  {1280, 720, {0, 6, 139, 84}}, {640, 480, {10, 0, 129, 89}},
    {1440, 1080, {10, 0, 130, 90}}, {480, 640, {36, 0, 103, 89}}, {100, 50, {20, 20, 120, 70}},
    {140, 90, {0, 0, 140, 90}},     {141, 90, {0, 0, 139, 89}},   {1, 1, {69, 44, 70, 45}},
};

TEST(ThumbnailFit, PlacesEachPictureAsTheWorkedTableShows) {
    for (const FitCase& c : kFitCases) {
        const RECT r = FitThumbnail(c.width, c.height);
        EXPECT_EQ(c.expected.left, r.left) << c.width << "x" << c.height;
        EXPECT_EQ(c.expected.top, r.top) << c.width << "x" << c.height;
        EXPECT_EQ(c.expected.right, r.right) << c.width << "x" << c.height;
        EXPECT_EQ(c.expected.bottom, r.bottom) << c.width << "x" << c.height;
    }
}

TEST(ThumbnailFit, PortraitPicturesHaveEqualSideMarginsWithinOnePixel) {
    for (int width : {90, 300, 481, 719}) {
        const RECT r = FitThumbnail(width, 1280);
        EXPECT_LE(std::abs(r.left - (kThumbBoxWidth - r.right)), 1) << width;
        EXPECT_LE(r.bottom - r.top, kThumbBoxHeight);
    }
}

TEST(ThumbnailFit, ImageTextNamesFileAndDestination) {
    EXPECT_EQ("file='C:\\t\\PRE1.jpg' dest='0,6,139,84'", PreviewImageText("C:\\t\\PRE1.jpg", {0, 6, 139, 84}));
}

}  // namespace
