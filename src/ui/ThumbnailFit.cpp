// The preview fit. The two ratios are stored in single precision before the division, which
// is what makes a 1920 x 1080 picture 139 pixels wide rather than 140: rows look the same
// as they always have.
#include "ThumbnailFit.h"

#include <cstdio>

RECT FitThumbnail(int width, int height) {
    int fittedWidth = width;
    int fittedHeight = height;
    if (width > kThumbBoxWidth || height > kThumbBoxHeight) {
        const float a = static_cast<float>(static_cast<double>(width) / kThumbBoxWidth);
        const float b = static_cast<float>(static_cast<double>(height) / kThumbBoxHeight);
        const double m = a > b ? a : b;
        fittedWidth = static_cast<int>(width / m);
        fittedHeight = static_cast<int>(height / m);
    }
    RECT dest;
    dest.left = (kThumbBoxWidth - fittedWidth) / 2;
    dest.top = (kThumbBoxHeight - fittedHeight) / 2;
    dest.right = dest.left + fittedWidth;
    dest.bottom = dest.top + fittedHeight;
    return dest;
}

std::string PreviewImageText(const std::string& path, const RECT& dest) {
    char rect[64];
    std::snprintf(rect, sizeof rect, "' dest='%ld,%ld,%ld,%ld'", dest.left, dest.top, dest.right, dest.bottom);
    return "file='" + path + rect;
}
