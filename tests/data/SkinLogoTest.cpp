// The category logos as the skin carries them: each badge's label and mark lie wholly inside
// the badge with at least two pixels of the badge's colour to every side, so that no word is
// cut by the picture's edge or runs into the rounded border.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "ShippedProgram.h"
#include "SkinImage.h"
#include "TempFolder.h"
#include "ZipArchive.h"

namespace {

constexpr int kMargin = 2;
// A pixel whose colour is this far (in its strongest channel) from the badge's fill belongs to
// the label or the mark; fainter anti-aliasing around them does not count.
constexpr int kContentDistance = 64;

struct Rgba {
    int r, g, b, a;
};

// Straight (not premultiplied) colour of a premultiplied 0xAARRGGBB pixel.
Rgba Straight(uint32_t pixel) {
    const int a = static_cast<int>(pixel >> 24);
    if (a == 0) return {0, 0, 0, 0};
    auto channel = [&](int shift) { return static_cast<int>((pixel >> shift) & 0xFF) * 255 / a; };
    return {channel(16), channel(8), channel(0), a};
}

int Distance(const Rgba& x, const Rgba& y) {
    return std::max({std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b)});
}

struct LogoCheck {
    int contentPixels = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // the content's bounding box
    int crowded = 0;               // content pixels with less than the margin of badge around them
    int firstX = -1, firstY = -1;  // the first of them
};

LogoCheck CheckLogo(const SkinImage& image) {
    const int width = image.Width(), height = image.Height();
    auto at = [&](int x, int y) { return Straight(image.Pixels()[static_cast<size_t>(y) * width + x]); };
    // The badge's fill is its commonest opaque colour.
    std::map<uint32_t, int> counts;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = at(x, y);
            if (p.a == 255) counts[(p.r << 16) | (p.g << 8) | p.b]++;
        }
    }
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const uint32_t key = commonest == counts.end() ? 0 : commonest->first;
    const Rgba fill{static_cast<int>(key >> 16), static_cast<int>((key >> 8) & 0xFF), static_cast<int>(key & 0xFF),
                    255};
    auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && at(x, y).a == 255; };

    LogoCheck check;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = at(x, y);
            if (p.a == 0 || Distance(p, fill) <= kContentDistance) continue;
            check.contentPixels++;
            check.left = std::min(check.left, x);
            check.right = std::max(check.right, x);
            check.top = std::min(check.top, y);
            check.bottom = std::max(check.bottom, y);
            bool roomy = true;
            for (int dy = -kMargin; dy <= kMargin && roomy; ++dy) {
                for (int dx = -kMargin; dx <= kMargin && roomy; ++dx) roomy = opaque(x + dx, y + dy);
            }
            if (!roomy && check.crowded++ == 0) {
                check.firstX = x;
                check.firstY = y;
            }
        }
    }
    return check;
}

bool IsCategoryLogo(const std::string& name) {
    const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    return png && (name.rfind("video_", 0) == 0 || name.rfind("audio_", 0) == 0 || name.rfind("device_", 0) == 0);
}

}  // namespace

TEST(SkinLogos, EveryLabelLiesInsideItsBadgeWithRoomToEverySide) {
    const std::string packed = ReadWholeFile(ShippedFolder() + "skin.zip");
    if (packed.empty()) GTEST_SKIP() << "this build packs no skin";
    skinui::ZipArchive skin;
    std::string error;
    ASSERT_TRUE(skin.Open(packed, &error)) << error;
    int logos = 0;
    for (const std::string& name : skin.Names()) {
        if (!IsCategoryLogo(name)) continue;
        SCOPED_TRACE(name);
        logos++;
        std::string bytes;
        ASSERT_TRUE(skin.Read(name, bytes, &error)) << error;
        const auto image = SkinImage::Decode(bytes);
        ASSERT_NE(image, nullptr);
        const LogoCheck check = CheckLogo(*image);
        EXPECT_GT(check.contentPixels, 20) << "the badge shows nothing";
        EXPECT_EQ(check.crowded, 0) << check.crowded << " pixels of the label closer than " << kMargin
                                    << " px to the badge's edge, the first at " << check.firstX << "," << check.firstY
                                    << "; label spans x " << check.left << "-" << check.right << ", y " << check.top
                                    << "-" << check.bottom << " of " << image->Width() << "x" << image->Height();
    }
    EXPECT_EQ(logos, 35);
}
