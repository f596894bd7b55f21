// Preview pictures; see PreviewPicture.h.
#include "PreviewPicture.h"

#include <objbase.h>
// GDI+ needs the COM declarations first.
#include <gdiplus.h>

#include <memory>
#include <mutex>
#include <vector>

#include "MediaProbe.h"
#include "RenderEngine.h"
#include "SkinImage.h"
#include "Utf8.h"
#include "ThumbnailFit.h"

namespace {

std::mutex g_readerLock;
PictureReader g_reader;

std::shared_ptr<SkinImage> ReadPicture(const std::string& path) {
    PictureReader reader;
    {
        std::lock_guard<std::mutex> guard(g_readerLock);
        reader = g_reader;
    }
    return reader ? reader(path) : CRenderEngine::LoadSkinImage(path);
}

// The picture that can be read, the tool's or its bitmap copy; null when neither can.
std::shared_ptr<SkinImage> ReadPreviewSource(const std::string& thumbPath, std::string* shownPath) {
    if (thumbPath.empty()) return nullptr;
    if (std::shared_ptr<SkinImage> image = ReadPicture(thumbPath)) {
        *shownPath = thumbPath;
        return image;
    }
    const std::string bitmapPath = BitmapCopyPath(thumbPath);
    // A copy that could not be written may still be there from before and is tried all the same.
    if (SaveBitmapCopy(thumbPath, bitmapPath) == BitmapCopy::kUnreadable) return nullptr;
    std::shared_ptr<SkinImage> image = ReadPicture(bitmapPath);
    if (image) *shownPath = bitmapPath;
    return image;
}

bool IsNonEmptyFile(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return false;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
}

std::wstring LowerExtension(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring();
    std::wstring extension = path.substr(dot);
    CharLowerBuffW(&extension[0], static_cast<DWORD>(extension.size()));
    return extension;
}

// The encoder whose list of file extensions ("*.BMP;*.DIB;*.RLE") holds the path's.
bool FindEncoderFor(const std::wstring& path, CLSID* encoder) {
    const std::wstring wanted = LowerExtension(path);
    if (wanted.empty()) return false;
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        std::wstring extensions = encoders[i].FilenameExtension;
        CharLowerBuffW(&extensions[0], static_cast<DWORD>(extensions.size()));
        size_t start = 0;
        while (start <= extensions.size()) {
            size_t end = extensions.find(L';', start);
            if (end == std::wstring::npos) end = extensions.size();
            const std::wstring one = extensions.substr(start, end - start);
            if (one.size() > 1 && one.substr(1) == wanted) {
                *encoder = encoders[i].Clsid;
                return true;
            }
            start = end + 1;
        }
    }
    return false;
}

}  // namespace

void SetPictureReader(PictureReader reader) {
    std::lock_guard<std::mutex> guard(g_readerLock);
    g_reader = std::move(reader);
}

std::string BitmapCopyPath(const std::string& thumbPath) {
    std::string path = thumbPath;
    for (size_t at = path.find(".jpg"); at != std::string::npos; at = path.find(".jpg", at + 4)) {
        path.replace(at, 4, ".bmp");
    }
    return path;
}

BitmapCopy SaveBitmapCopy(const std::string& source, const std::string& bitmapPath) {
    if (!skinui::EnsureGdiplus()) return BitmapCopy::kUnreadable;
    const std::wstring bitmapWide = Utf8ToWide(bitmapPath);
    // The picture is released before the copy is read back: GDI+ keeps its file open.
    Gdiplus::Bitmap picture(Utf8ToWide(source).c_str());
    if (picture.GetLastStatus() != Gdiplus::Ok) return BitmapCopy::kUnreadable;
    CLSID encoder;
    if (!FindEncoderFor(bitmapWide, &encoder)) return BitmapCopy::kNotWritten;
    return picture.Save(bitmapWide.c_str(), &encoder, nullptr) == Gdiplus::Ok ? BitmapCopy::kWritten
                                                                              : BitmapCopy::kNotWritten;
}

std::shared_ptr<PreparedPreview> PreparePreview(const std::string& thumbPath) {
    // The tool writes no picture (or an empty one) for what it cannot read: nothing to decode.
    if (thumbPath.empty() || !IsNonEmptyFile(thumbPath)) return nullptr;
    auto prepared = std::make_shared<PreparedPreview>();
    std::shared_ptr<SkinImage> image = ReadPreviewSource(thumbPath, &prepared->path);
    if (!image) return nullptr;
    prepared->dest = FitThumbnail(image->Width(), image->Height());
    const int width = prepared->dest.right - prepared->dest.left;
    const int height = prepared->dest.bottom - prepared->dest.top;
    const SkinImage* fitted = image->Scaled(width, height);
    // Only the fitted copy is kept: the full-size picture goes when this worker lets go of it.
    prepared->fitted = fitted == image.get() ? image : SkinImage::FromPixels(width, height, fitted->Pixels());
    if (!prepared->fitted) return nullptr;
    return prepared;
}

void InstallPreviewPreparer() {
    SetProbePicturePreparer([](MediaItem& item) { item.picture = PreparePreview(item.thumbPath); });
}
