// The popup shadow's frame at 100 %, 150 % and 200 %: the window region the shadow keeps to is
// as wide as the popup's own inset at the popup's DPI, so that the shadow neither leaves a gap
// around the popup nor reaches under it.
#include <gtest/gtest.h>
#include <windows.h>

#include "ShadowWnd.h"
#include "UniqueHandle.h"

namespace {

class ShadowDpi : public testing::TestWithParam<int> {};

TEST_P(ShadowDpi, TheFrameIsTheBorderScaledByThePopupsDpi) {
    const int dpi = GetParam();
    const int border = MulDiv(CShadowWnd::kBorder, dpi, 96);
    CShadowWnd shadow;
    shadow.SetDpi(dpi);
    EXPECT_EQ(border, shadow.Border());
    ASSERT_NE(nullptr, shadow.Create(nullptr, "", WS_POPUP, WS_EX_LAYERED | WS_EX_TOOLWINDOW));
    constexpr int kWidth = 240, kHeight = 160;
    SetWindowPos(shadow.GetHWND(), nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(ERROR, GetWindowRgn(shadow.GetHWND(), region.Get()));
    struct Probe {
        POINT at;
        bool inFrame;
    };
    const Probe probes[] = {
        {{border - 1, kHeight / 2}, true},      {{border, kHeight / 2}, false},
        {{kWidth - border, kHeight / 2}, true}, {{kWidth - border - 1, kHeight / 2}, false},
        {{kWidth / 2, border - 1}, true},       {{kWidth / 2, border}, false},
        {{kWidth / 2, kHeight - border}, true}, {{kWidth / 2, kHeight - border - 1}, false},
        {{kWidth / 2, kHeight / 2}, false},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(probe.inFrame, PtInRegion(region.Get(), probe.at.x, probe.at.y) != FALSE)
            << "at " << probe.at.x << "," << probe.at.y << " for DPI " << dpi;
    }
    DestroyWindow(shadow.GetHWND());
}

INSTANTIATE_TEST_SUITE_P(Dpis, ShadowDpi, testing::Values(96, 144, 192));

}  // namespace
