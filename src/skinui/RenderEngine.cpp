// GDI does the blitting and the text; GDI+ only the anti-aliased rounded shapes. Every
// drawing call stays inside the part being painted.
#include "RenderEngine.h"

#include <objidl.h>

#include <algorithm>
#include <vector>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "GdiObjects.h"
#include "PaintManagerUI.h"
#include "PngDecoder.h"
#include "RichText.h"
#include "SkinImage.h"
#include "SkinResources.h"

namespace {

bool IsEmptyRect(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

// Blends a part of a picture into dest; only what lies inside `paint` is touched. A part
// with alpha that must be stretched is stretched here (nearest pixel, which is exact for
// the uniform edges of nine-part pictures) and blended one to one: Wine's AlphaBlend
// misplaces stretched sources.
void Blit(HDC dc, const RECT& dest, const RECT& paint, const SkinImage& image, HDC source, const RECT& part,
          BYTE fade) {
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int sw = part.right - part.left, sh = part.bottom - part.top;
    RECT visible;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !IntersectRect(&visible, &dest, &paint)) return;
    bool alpha = image.HasAlpha();
    if (!alpha && fade == 255) {
        if (dw == sw && dh == sh) {
            BitBlt(dc, dest.left, dest.top, dw, dh, source, part.left, part.top, SRCCOPY);
        } else {
            int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, dest.left, dest.top, dw, dh, source, part.left, part.top, sw, sh, SRCCOPY);
            SetStretchBltMode(dc, oldMode);
        }
        return;
    }
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, fade, static_cast<BYTE>(alpha ? AC_SRC_ALPHA : 0)};
    if (dw == sw && dh == sh) {
        AlphaBlend(dc, dest.left, dest.top, dw, dh, source, part.left, part.top, sw, sh, blend);
        return;
    }
    int vw = visible.right - visible.left, vh = visible.bottom - visible.top;
    std::vector<uint32_t> pixels(static_cast<size_t>(vw) * static_cast<size_t>(vh));
    const uint32_t* from = image.Pixels();
    for (int y = 0; y < vh; ++y) {
        int sy = part.top + static_cast<int>(static_cast<long long>(visible.top - dest.top + y) * sh / dh);
        const uint32_t* row = from + static_cast<size_t>(sy) * static_cast<size_t>(image.Width());
        for (int x = 0; x < vw; ++x) {
            int sx = part.left + static_cast<int>(static_cast<long long>(visible.left - dest.left + x) * sw / dw);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(vw) + static_cast<size_t>(x)] = row[sx];
        }
    }
    std::shared_ptr<SkinImage> stretched = SkinImage::FromPixels(vw, vh, pixels.data());
    if (!stretched) return;
    skinui::UniqueMemoryDC memory(dc);
    skinui::ScopedSelect select(memory.Get(), stretched->Bitmap());
    AlphaBlend(dc, visible.left, visible.top, vw, vh, memory.Get(), 0, 0, vw, vh, blend);
}

// A rounded rectangle path over whole pixels.
void AddRoundRect(Gdiplus::GraphicsPath& path, Gdiplus::RectF box, SIZE round) {
    float rx = std::min(static_cast<float>(round.cx), box.Width / 2.0f);
    float ry = std::min(static_cast<float>(round.cy), box.Height / 2.0f);
    if (rx <= 0 || ry <= 0) {
        path.AddRectangle(box);
        return;
    }
    float dx = rx * 2, dy = ry * 2;
    path.AddArc(box.X, box.Y, dx, dy, 180, 90);
    path.AddArc(box.X + box.Width - dx, box.Y, dx, dy, 270, 90);
    path.AddArc(box.X + box.Width - dx, box.Y + box.Height - dy, dx, dy, 0, 90);
    path.AddArc(box.X, box.Y + box.Height - dy, dx, dy, 90, 90);
    path.CloseFigure();
}

HFONT FontFor(CPaintManagerUI* manager, int font, bool bold = false, bool italic = false, bool underline = false) {
    if (manager) return manager->GetFont(font, bold, italic, underline);
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

std::shared_ptr<SkinImage> CRenderEngine::LoadSkinImage(const std::string& name) {
    std::string bytes;
    if (!skinui::SkinResources::Load(name, bytes, nullptr)) return nullptr;
    skinui::DecodedPicture picture;
    if (skinui::DecodePng(bytes, picture)) {
        return SkinImage::FromPixels(picture.width, picture.height, picture.pixels.data());
    }
    return SkinImage::Decode(bytes);
}

void CRenderEngine::DrawImage(HDC dc, const SkinImage& image, const RECT& dest, const RECT& paint, RECT source,
                              const RECT& corner, BYTE fade, bool hole, const RECT* destCorner) {
    RECT visible;
    if (!IntersectRect(&visible, &dest, &paint)) return;
    RECT bounds = {0, 0, image.Width(), image.Height()};
    if (!IntersectRect(&source, &source, &bounds)) return;
    const SkinImage* drawn = &image;
    bool plain = corner.left == 0 && corner.top == 0 && corner.right == 0 && corner.bottom == 0;
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    if (plain && EqualRect(&source, &bounds) && (dw != image.Width() || dh != image.Height())) {
        drawn = image.Scaled(dw, dh);
        source = RECT{0, 0, drawn->Width(), drawn->Height()};
    }
    skinui::UniqueMemoryDC memory(dc);
    skinui::ScopedSelect select(memory.Get(), drawn->Bitmap());
    auto part = [&](const RECT& to, const RECT& from) {
        RECT clipped;
        if (IsEmptyRect(to) || IsEmptyRect(from) || !IntersectRect(&clipped, &to, &paint)) return;
        Blit(dc, to, paint, *drawn, memory.Get(), from, fade);
    };
    if (plain) {
        part(dest, source);
        return;
    }
    // Corners never grow beyond half the destination.
    const RECT& to = destCorner ? *destCorner : corner;
    LONG l = std::min<LONG>(to.left, dw / 2), r = std::min<LONG>(to.right, dw / 2);
    LONG t = std::min<LONG>(to.top, dh / 2), b = std::min<LONG>(to.bottom, dh / 2);
    const LONG dx[4] = {dest.left, dest.left + l, dest.right - r, dest.right};
    const LONG dy[4] = {dest.top, dest.top + t, dest.bottom - b, dest.bottom};
    const LONG sx[4] = {source.left, source.left + corner.left, source.right - corner.right, source.right};
    const LONG sy[4] = {source.top, source.top + corner.top, source.bottom - corner.bottom, source.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (hole && row == 1 && column == 1) continue;
            part(RECT{dx[column], dy[row], dx[column + 1], dy[row + 1]},
                 RECT{sx[column], sy[row], sx[column + 1], sy[row + 1]});
        }
    }
}

bool CRenderEngine::DrawDescribed(HDC dc, const ImageDescription& description, const SkinImage* image,
                                  const RECT& item, const RECT& paint, int dpi) {
    if (!image) return false;
    auto scale = [dpi](LONG value) { return static_cast<LONG>(MulDiv(value, dpi, 96)); };
    auto scaleRect = [&](const RECT& rc) { return RECT{scale(rc.left), scale(rc.top), scale(rc.right), scale(rc.bottom)}; };
    RECT dest = item;
    if (description.hasDest) {
        const RECT at = scaleRect(description.dest);
        dest = RECT{item.left + at.left, item.top + at.top, item.left + at.right, item.top + at.bottom};
    }
    RECT source = description.hasSource ? description.source : RECT{0, 0, image->Width(), image->Height()};
    const RECT& corner = description.corner;
    const bool hasCorner = corner.left || corner.top || corner.right || corner.bottom;
    // A destination reaching past the control ends at the control's edge and the picture is
    // fitted into what remains, as the skin's rectangles were drawn for.
    if (!IntersectRect(&dest, &dest, &item)) return true;
    if (dpi != 96 && description.hasSource && !hasCorner) {
        // A cell of a strip is resampled on its own, so that its neighbours do not bleed in.
        image = image->ScaledPart(source, dest.right - dest.left, dest.bottom - dest.top);
        source = RECT{0, 0, image->Width(), image->Height()};
    }
    // Nine-part pictures keep their source borders and draw them at the DPI's width: their
    // middle parts are uniform, and a resampled copy would blur them into their borders.
    const RECT destCorner = scaleRect(corner);
    DrawImage(dc, *image, dest, paint, source, corner, description.fade, description.hole, &destCorner);
    return true;
}

bool CRenderEngine::DrawImageString(HDC dc, CPaintManagerUI* manager, const RECT& item, const RECT& paint,
                                    const std::string& text) {
    if (text.empty()) return false;
    ImageDescription description = ImageDescription::Parse(text);
    std::shared_ptr<SkinImage> image =
        manager ? manager->GetImage(description.file) : LoadSkinImage(description.file);
    return DrawDescribed(dc, description, image.get(), item, paint, manager ? manager->GetDpi() : 96);
}

void CRenderEngine::DrawColor(HDC dc, const RECT& rc, DWORD argb) {
    BYTE alpha = static_cast<BYTE>(argb >> 24);
    if (alpha == 0 || IsEmptyRect(rc)) return;
    if (alpha == 255) {
        COLORREF old = SetDCBrushColor(dc, ToColorRef(argb));
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        SetDCBrushColor(dc, old);
        return;
    }
    DrawRoundColor(dc, rc, SIZE{0, 0}, argb);
}

void CRenderEngine::DrawFill(HDC dc, const RECT& rc, SIZE round, DWORD argb) {
    if (round.cx > 0 || round.cy > 0) {
        DrawRoundColor(dc, rc, round, argb);
    } else {
        DrawColor(dc, rc, argb);
    }
}

void CRenderEngine::DrawRoundColor(HDC dc, const RECT& rc, SIZE round, DWORD argb) {
    if ((argb >> 24) == 0 || IsEmptyRect(rc) || !skinui::EnsureGdiplus()) return;
    Gdiplus::Graphics graphics(dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::GraphicsPath path;
    AddRoundRect(path, Gdiplus::RectF(static_cast<float>(rc.left), static_cast<float>(rc.top),
                                      static_cast<float>(rc.right - rc.left), static_cast<float>(rc.bottom - rc.top)),
                 round);
    Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    graphics.FillPath(&brush, &path);
}

void CRenderEngine::DrawBorder(HDC dc, const RECT& rc, int size, SIZE round, DWORD argb) {
    if (size <= 0 || (argb >> 24) == 0 || IsEmptyRect(rc)) return;
    if (round.cx <= 0 && round.cy <= 0) {
        DrawColor(dc, RECT{rc.left, rc.top, rc.right, rc.top + size}, argb);
        DrawColor(dc, RECT{rc.left, rc.bottom - size, rc.right, rc.bottom}, argb);
        DrawColor(dc, RECT{rc.left, rc.top + size, rc.left + size, rc.bottom - size}, argb);
        DrawColor(dc, RECT{rc.right - size, rc.top + size, rc.right, rc.bottom - size}, argb);
        return;
    }
    if (!skinui::EnsureGdiplus()) return;
    Gdiplus::Graphics graphics(dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    float half = size / 2.0f;
    Gdiplus::GraphicsPath path;
    AddRoundRect(path,
                 Gdiplus::RectF(rc.left + half, rc.top + half, rc.right - rc.left - 2 * half,
                                rc.bottom - rc.top - 2 * half),
                 round);
    Gdiplus::Pen pen(Gdiplus::Color(argb), static_cast<float>(size));
    graphics.DrawPath(&pen, &path);
}

void CRenderEngine::DrawPlainText(HDC dc, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text,
                                  DWORD argb, int font, UINT style) {
    if (text.empty() || IsEmptyRect(rc)) return;
    skinui::ScopedSelect select(dc, FontFor(manager, font));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, ToColorRef(argb));
    RECT box = rc;
    style |= DT_NOPREFIX;
    if (!(style & DT_SINGLELINE) && (style & (DT_VCENTER | DT_BOTTOM))) {
        // DrawText centres only single lines; measure the block and place it ourselves.
        RECT measured = rc;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, style | DT_CALCRECT);
        int height = measured.bottom - measured.top;
        box.top = (style & DT_BOTTOM) ? rc.bottom - height : rc.top + (rc.bottom - rc.top - height) / 2;
        box.top = std::max(box.top, rc.top);
        style &= ~(DT_VCENTER | DT_BOTTOM);
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, style);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

namespace {

struct PlacedRun {
    const RichTextRun* run;
    HFONT font;
    SIZE size;
    int ascent;
};

struct RichLine {
    std::vector<PlacedRun> runs;
    int width = 0;
    int height = 0;
    int ascent = 0;
};

std::vector<RichLine> LayOutRich(HDC dc, CPaintManagerUI* manager, const std::vector<RichTextRun>& runs, int font) {
    std::vector<RichLine> lines(1);
    for (const RichTextRun& run : runs) {
        if (run.newLine) lines.emplace_back();
        RichLine& line = lines.back();
        HFONT handle = FontFor(manager, run.font >= 0 ? run.font : font, run.bold, run.italic, run.underline);
        skinui::ScopedSelect select(dc, handle);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        SIZE size = {0, metrics.tmHeight};
        if (!run.text.empty()) GetTextExtentPoint32W(dc, run.text.c_str(), static_cast<int>(run.text.size()), &size);
        line.runs.push_back({&run, handle, size, metrics.tmAscent});
        line.width += size.cx;
        line.height = std::max<int>(line.height, metrics.tmHeight);
        line.ascent = std::max<int>(line.ascent, metrics.tmAscent);
    }
    return lines;
}

}  // namespace

void CRenderEngine::DrawRichText(HDC dc, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text,
                                 DWORD argb, int font, UINT style) {
    if (text.empty() || IsEmptyRect(rc)) return;
    std::vector<RichTextRun> runs = ParseRichText(text);
    std::vector<RichLine> lines = LayOutRich(dc, manager, runs, font);
    int total = 0;
    for (const RichLine& line : lines) total += line.height;
    int y = rc.top;
    if (style & DT_VCENTER) y = rc.top + (rc.bottom - rc.top - total) / 2;
    if (style & DT_BOTTOM) y = rc.bottom - total;

    skinui::ScopedDCState state(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    SetBkMode(dc, TRANSPARENT);
    for (const RichLine& line : lines) {
        int x = rc.left;
        if (style & DT_CENTER) x = rc.left + (rc.right - rc.left - line.width) / 2;
        if (style & DT_RIGHT) x = rc.right - line.width;
        for (const PlacedRun& placed : line.runs) {
            skinui::ScopedSelect select(dc, placed.font);
            SetTextColor(dc, ToColorRef(placed.run->hasColor ? placed.run->color : argb));
            TextOutW(dc, x, y + line.ascent - placed.ascent, placed.run->text.c_str(),
                     static_cast<int>(placed.run->text.size()));
            x += placed.size.cx;
        }
        y += line.height;
    }
}

SIZE CRenderEngine::MeasureText(HDC dc, CPaintManagerUI* manager, const std::wstring& text, int font, bool rich) {
    if (rich) {
        std::vector<RichTextRun> runs = ParseRichText(text);
        SIZE size = {};
        for (const RichLine& line : LayOutRich(dc, manager, runs, font)) {
            size.cx = std::max<LONG>(size.cx, line.width);
            size.cy += line.height;
        }
        return size;
    }
    skinui::ScopedSelect select(dc, FontFor(manager, font));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}
