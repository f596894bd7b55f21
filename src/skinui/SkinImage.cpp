// Decoding through GDI+ (which reads PNG, JPEG and BMP alike) into our own bitmap, and the
// smooth down-scaling of previews.
#include "SkinImage.h"

#include <shlwapi.h>

#include "GdiplusSession.h"

namespace skinui {

UniqueBitmap CreateDib32(int width, int height, void** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return UniqueBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
}

bool FindImageEncoder(const wchar_t* mimeType, CLSID& clsid) {
    UINT count = 0, size = 0;
    if (!EnsureGdiplus() || Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, mimeType) == 0) {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace skinui

namespace {

constexpr size_t kScaledKept = 4;

// An IStream over a byte string, released at scope end.
class MemoryStream {
public:
    explicit MemoryStream(const std::string& bytes)
        : stream_(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()))) {}
    ~MemoryStream() {
        if (stream_) stream_->Release();
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    IStream* Get() const { return stream_; }

private:
    IStream* stream_;
};

}  // namespace

bool SkinImage::Allocate(int width, int height) {
    void* bits = nullptr;
    bitmap_ = skinui::CreateDib32(width, height, &bits);
    if (!bitmap_) return false;
    width_ = width;
    height_ = height;
    pixels_ = static_cast<uint32_t*>(bits);
    return true;
}

std::shared_ptr<SkinImage> SkinImage::FromPixels(int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0) return nullptr;
    std::shared_ptr<SkinImage> image(new SkinImage());
    if (!image->Allocate(width, height)) return nullptr;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::copy_n(pixels, count, image->pixels_);
    image->hasAlpha_ = std::any_of(pixels, pixels + count, [](uint32_t p) { return (p >> 24) != 0xFF; });
    return image;
}

std::shared_ptr<SkinImage> SkinImage::Decode(const std::string& bytes) {
    if (bytes.empty() || !skinui::EnsureGdiplus()) return nullptr;
    MemoryStream stream(bytes);
    if (!stream.Get()) return nullptr;
    Gdiplus::Bitmap source(stream.Get());
    if (source.GetLastStatus() != Gdiplus::Ok) return nullptr;
    int width = static_cast<int>(source.GetWidth());
    int height = static_cast<int>(source.GetHeight());
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;

    Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData data = {};
    if (source.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
        return nullptr;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        std::copy_n(row, width, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
    source.UnlockBits(&data);
    return FromPixels(width, height, pixels.data());
}

const SkinImage* SkinImage::Scaled(int width, int height) const {
    if ((width == width_ && height == height_) || width <= 0 || height <= 0) return this;
    for (const auto& kept : scaled_) {
        if (kept->width_ == width && kept->height_ == height) return kept.get();
    }
    if (!skinui::EnsureGdiplus()) return this;
    std::unique_ptr<SkinImage> scaled(new SkinImage());
    if (!scaled->Allocate(width, height)) return this;
    std::fill_n(scaled->pixels_, static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    {
        Gdiplus::Bitmap source(width_, height_, width_ * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels_));
        Gdiplus::Bitmap target(width, height, width * 4, PixelFormat32bppPARGB,
                               reinterpret_cast<BYTE*>(scaled->pixels_));
        Gdiplus::Graphics graphics(&target);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        Gdiplus::ImageAttributes attributes;
        // Without this the picture's edge fades into the transparent outside.
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        graphics.DrawImage(&source, Gdiplus::Rect(0, 0, width, height), 0, 0, width_, height_, Gdiplus::UnitPixel,
                           &attributes);
    }
    scaled->hasAlpha_ = hasAlpha_;
    if (scaled_.size() == kScaledKept) scaled_.erase(scaled_.begin());
    scaled_.push_back(std::move(scaled));
    return scaled_.back().get();
}

const SkinImage* SkinImage::ScaledPart(const RECT& part, int width, int height) const {
    const RECT whole = {0, 0, width_, height_};
    RECT inside;
    if (!IntersectRect(&inside, &part, &whole)) return this;
    if (EqualRect(&inside, &whole)) return Scaled(width, height);
    for (const auto& kept : parts_) {
        if (EqualRect(&kept.first, &inside)) return kept.second->Scaled(width, height);
    }
    const int w = inside.right - inside.left, h = inside.bottom - inside.top;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels_ + static_cast<size_t>(inside.top + y) * static_cast<size_t>(width_) + inside.left;
        std::copy(row, row + w, pixels.begin() + static_cast<ptrdiff_t>(y) * w);
    }
    std::shared_ptr<SkinImage> cut = FromPixels(w, h, pixels.data());
    if (!cut) return this;
    cut->hasAlpha_ = hasAlpha_;
    // Strips have a handful of cells (normal, hot, pushed...) in use at once.
    if (parts_.size() == kScaledKept * 4) parts_.erase(parts_.begin());
    parts_.emplace_back(inside, cut);
    return cut->Scaled(width, height);
}
