// Renders into a 32-bit bitmap of our own and encodes it with GDI+'s PNG encoder.
#include "OffscreenRenderer.h"

#include <objidl.h>

#include <algorithm>
#include <cstdint>
#include <vector>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "ControlUI.h"
#include "DialogBuilder.h"
#include "GdiObjects.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"
#include "SkinImage.h"
#include "SkinText.h"

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool SavePng(const uint32_t* pixels, int width, int height, const char* path, std::string* error) {
    if (!skinui::EnsureGdiplus()) return Fail(error, "GDI+ is not available");
    CLSID png;
    if (!skinui::FindImageEncoder(L"image/png", png)) return Fail(error, "no PNG encoder");
    Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels)));
    if (bitmap.Save(Utf8ToWide(path).c_str(), &png, nullptr) != Gdiplus::Ok) {
        return Fail(error, std::string("cannot write ") + path);
    }
    return true;
}

}  // namespace

bool COffscreenRenderer::RenderManager(CPaintManagerUI& manager, const char* pngPath, std::string* error, int width,
                                       int height, DWORD backdrop) {
    if (!manager.GetRoot()) return Fail(error, "nothing to draw: no control tree");
    if (manager.GetPaintWindow()) {
        SIZE client = manager.GetClientSize();
        width = client.cx;
        height = client.cy;
    }
    if (width <= 0 || height <= 0) return Fail(error, "nothing to draw: empty size");

    void* bits = nullptr;
    skinui::UniqueBitmap bitmap = skinui::CreateDib32(width, height, &bits);
    if (!bitmap) return Fail(error, "cannot allocate the picture");
    skinui::UniqueMemoryDC dc(nullptr);
    {
        skinui::ScopedSelect select(dc.Get(), bitmap.Get());
        RECT whole = {0, 0, width, height};
        CRenderEngine::DrawColor(dc.Get(), whole, backdrop | 0xFF000000);
        manager.PaintTo(dc.Get(), whole, whole);
        GdiFlush();
    }
    // GDI leaves the alpha bytes of text at 0: the picture is opaque.
    auto* pixels = static_cast<uint32_t*>(bits);
    std::for_each(pixels, pixels + static_cast<size_t>(width) * height, [](uint32_t& p) { p |= 0xFF000000u; });
    return SavePng(pixels, width, height, pngPath, error);
}

bool COffscreenRenderer::RenderLayout(const char* skinFile, int width, int height, const char* pngPath,
                                      IDialogBuilderCallback* factory, std::string* error, DWORD backdrop) {
    CPaintManagerUI manager;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skinFile, factory, &manager);
    if (!root) return Fail(error, builder.GetLastErrorMessage());
    manager.AttachDialog(root);
    if (width <= 0 || height <= 0) {
        width = manager.GetInitSize().cx;
        height = manager.GetInitSize().cy;
    }
    return RenderManager(manager, pngPath, error, width, height, backdrop);
}
