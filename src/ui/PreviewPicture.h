// The picture a row's preview shows after the probe: the picture file the tool wrote, or,
// when the toolkit cannot read it but the system's imaging can, a Windows bitmap copy of it.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

// The pixel size of a picture file as the toolkit reads it, or nothing when it cannot.
using PictureReader = std::function<std::optional<SIZE>(const std::string& path)>;
// Replaces the toolkit's reading (tests make it refuse a picture); empty puts it back.
void SetPictureReader(PictureReader reader);

struct PreviewPicture {
    std::string path;  // the file shown: the tool's picture or its bitmap copy
    SIZE size = {};
};

// thumbPath with every ".jpg" (exact case) made ".bmp".
std::string BitmapCopyPath(const std::string& thumbPath);
enum class BitmapCopy { kUnreadable, kNotWritten, kWritten };
// Through GDI+, with the encoder whose file extensions include the copy's extension.
BitmapCopy SaveBitmapCopy(const std::string& source, const std::string& bitmapPath);
// Nothing when neither the picture nor a bitmap copy of it can be read.
std::optional<PreviewPicture> LoadPreviewPicture(const std::string& thumbPath);
