// Drawing primitives of the toolkit: pictures (whole, parts, nine-part stretching, alpha),
// colours, rounded fills and borders with anti-aliasing, plain and rich text.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "ImageDescription.h"

class CPaintManagerUI;
class SkinImage;

class CRenderEngine {
public:
    // Loads a picture by skin name or full path, without caching; null when the file is
    // missing or no picture. Width and height are the picture's pixel size.
    static std::shared_ptr<SkinImage> LoadSkinImage(const std::string& name);

    // Draws `source` of the picture into `dest`, keeping `corner` borders unstretched; the
    // borders take destCorner in dest (when given: corners drawn at another DPI).
    static void DrawImage(HDC dc, const SkinImage& image, const RECT& dest, const RECT& paint, RECT source,
                          const RECT& corner, BYTE fade = 255, bool hole = false, const RECT* destCorner = nullptr);
    // Draws a described picture into a control's rectangle `item`; the picture keeps the
    // alpha of its pixels. False when nothing was drawn.
    static bool DrawImageString(HDC dc, CPaintManagerUI* manager, const RECT& item, const RECT& paint,
                                const std::string& description);
    // The description's places (dest, corner) are skin units, drawn at dpi/96; a part of a
    // picture strip is then resampled on its own (bicubic) to the size it is drawn at.
    static bool DrawDescribed(HDC dc, const ImageDescription& description, const SkinImage* image, const RECT& item,
                              const RECT& paint, int dpi = 96);

    static void DrawColor(HDC dc, const RECT& rc, DWORD argb);
    // A background: rounded (anti-aliased) when round is not 0 x 0.
    static void DrawFill(HDC dc, const RECT& rc, SIZE round, DWORD argb);
    static void DrawRoundColor(HDC dc, const RECT& rc, SIZE round, DWORD argb);
    static void DrawBorder(HDC dc, const RECT& rc, int size, SIZE round, DWORD argb);

    // `style` takes DrawText flags; text colours ignore alpha.
    static void DrawPlainText(HDC dc, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text, DWORD argb,
                              int font, UINT style);
    static void DrawRichText(HDC dc, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text, DWORD argb,
                             int font, UINT style);
    // The width and height the text takes on one line.
    static SIZE MeasureText(HDC dc, CPaintManagerUI* manager, const std::wstring& text, int font, bool rich);
};

inline COLORREF ToColorRef(DWORD argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}
