// The picture a row's preview shows after the probe: the picture file the tool wrote, or,
// when the toolkit cannot read it but the system's imaging can, a Windows bitmap copy of it.
// It is decoded and fitted to the preview box in the background (the probe pool's finishing
// thread), so the window only draws a ready bitmap and never decodes a picture itself.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "MediaItem.h"

class SkinImage;

// A picture file decoded as the toolkit decodes it, or null when it cannot.
using PictureReader = std::function<std::shared_ptr<SkinImage>(const std::string& path)>;
// Replaces the toolkit's reading (tests make it refuse a picture); empty puts it back.
void SetPictureReader(PictureReader reader);

// What the background hands the window: the picture fitted to the preview box.
struct PreparedPreview : MediaItemPicture {
    std::string path;                   // the file it came from (the tool's picture or its copy)
    RECT dest = {};                     // where it goes in the box (ThumbnailFit)
    std::shared_ptr<SkinImage> fitted;  // dest's size
};

// thumbPath with every ".jpg" (exact case) made ".bmp".
std::string BitmapCopyPath(const std::string& thumbPath);
enum class BitmapCopy { kUnreadable, kNotWritten, kWritten };
// Through GDI+, with the encoder whose file extensions include the copy's extension.
BitmapCopy SaveBitmapCopy(const std::string& source, const std::string& bitmapPath);
// Probe worker: decodes thumbPath (or its bitmap copy) and fits it to the box. Null at once for
// no path, a missing or an empty file; null when nothing can be read.
std::shared_ptr<PreparedPreview> PreparePreview(const std::string& thumbPath);
// Makes every probe prepare its item's preview (item.picture) before its report.
void InstallPreviewPreparer();
