// A decoded picture of the skin (PNG with alpha, JPEG or BMP), kept as a premultiplied
// 32-bit device-independent bitmap so that GDI can blend it straight into a back buffer.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GdiObjects.h"
#include "GdiplusSession.h"

class SkinImage {
public:
    // Null when the bytes are no picture GDI+ can read.
    static std::shared_ptr<SkinImage> Decode(const std::string& bytes);
    // A picture of the given size and premultiplied pixels (top row first).
    static std::shared_ptr<SkinImage> FromPixels(int width, int height, const uint32_t* pixels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasAlpha() const { return hasAlpha_; }
    HBITMAP Bitmap() const { return bitmap_.Get(); }
    const uint32_t* Pixels() const { return pixels_; }

    // The whole picture smoothly resampled to width x height; a few sizes are kept, since a
    // row preview is drawn at one size again and again.
    const SkinImage* Scaled(int width, int height) const;
    // A part of the picture on its own, resampled to width x height: a cell of a picture
    // strip drawn at another DPI, without its neighbours bleeding in. A few parts are kept.
    const SkinImage* ScaledPart(const RECT& part, int width, int height) const;

private:
    SkinImage() = default;
    bool Allocate(int width, int height);

    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    uint32_t* pixels_ = nullptr;  // owned by bitmap_
    skinui::UniqueBitmap bitmap_;
    mutable std::vector<std::unique_ptr<SkinImage>> scaled_;
    mutable std::vector<std::pair<RECT, std::shared_ptr<SkinImage>>> parts_;
};

namespace skinui {
// GDI+ is started once per process, by whichever part of the program needs it first.
using ::EnsureGdiplus;
// A 32-bit top-down device-independent bitmap; bits receives its pixels.
UniqueBitmap CreateDib32(int width, int height, void** bits);
// GDI+'s encoder for a MIME type such as "image/png".
bool FindImageEncoder(const wchar_t* mimeType, CLSID& clsid);
}  // namespace skinui
