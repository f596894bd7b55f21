// Preview pictures; see PreviewPicture.h.
#include "PreviewPicture.h"

#include <objbase.h>
#include <gdiplus.h>

#include <memory>
#include <mutex>
#include <vector>

#include "RenderEngine.h"
#include "SkinImage.h"
#include "TextCodec.h"

namespace {

std::mutex g_readerLock;
PictureReader g_reader;

std::optional<SIZE> ReadWithToolkit(const std::string& path) {
    std::shared_ptr<SkinImage> image = CRenderEngine::LoadSkinImage(path);
    if (!image) return std::nullopt;
    return SIZE{image->Width(), image->Height()};
}

std::optional<SIZE> ReadPicture(const std::string& path) {
    PictureReader reader;
    {
        std::lock_guard<std::mutex> guard(g_readerLock);
        reader = g_reader;
    }
    return reader ? reader(path) : ReadWithToolkit(path);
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
    const std::wstring bitmapWide = AnsiToWide(bitmapPath);
    // The picture is released before the copy is read back: GDI+ keeps its file open.
    Gdiplus::Bitmap picture(AnsiToWide(source).c_str());
    if (picture.GetLastStatus() != Gdiplus::Ok) return BitmapCopy::kUnreadable;
    CLSID encoder;
    if (!FindEncoderFor(bitmapWide, &encoder)) return BitmapCopy::kNotWritten;
    return picture.Save(bitmapWide.c_str(), &encoder, nullptr) == Gdiplus::Ok ? BitmapCopy::kWritten
                                                                              : BitmapCopy::kNotWritten;
}

std::optional<PreviewPicture> LoadPreviewPicture(const std::string& thumbPath) {
    if (thumbPath.empty()) return std::nullopt;
    if (auto size = ReadPicture(thumbPath)) return PreviewPicture{thumbPath, *size};
    const std::string bitmapPath = BitmapCopyPath(thumbPath);
    // A copy that could not be written may still be there from before and is tried all the same.
    if (SaveBitmapCopy(thumbPath, bitmapPath) == BitmapCopy::kUnreadable) return std::nullopt;
    if (auto size = ReadPicture(bitmapPath)) return PreviewPicture{bitmapPath, *size};
    return std::nullopt;
}
