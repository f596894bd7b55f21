// The shadow window. It redraws from a 10 ms timer rather than on WM_SIZE, so that a popup
// that is sized several times while it is laid out costs one drawing.
#include "ShadowWnd.h"

#include <cstring>

#include "GdiObjects.h"

void DestroyWithoutHiding(HWND window) {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (wine && IsWindow(window)) {
        SetWindowLongPtr(window, GWL_STYLE, GetWindowLongPtr(window, GWL_STYLE) & ~WS_VISIBLE);
    }
}

LRESULT CShadowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_CREATE:
            SetTimer(hWnd_, kRedrawTimer, 10, nullptr);
            break;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) KeepToTheFrame(LOWORD(lParam), HIWORD(lParam));
            redrawNeeded_ = true;
            break;
        case WM_CLOSE:
            KillTimer(hWnd_, kRedrawTimer);
            DestroyWithoutHiding(hWnd_);
            break;
        case WM_TIMER:
            if (LOWORD(wParam) == kRedrawTimer && redrawNeeded_ && !IsIconic(hWnd_)) RedrawShadow();
            break;
        default:
            break;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CShadowWnd::KeepToTheFrame(int width, int height) {
    UniqueRegion frame(CreateRectRgn(0, 0, width, height));
    const int border = Border();
    UniqueRegion inside(CreateRectRgn(border, border, width - border, height - border));
    if (!frame || !inside) return;
    if (width > 2 * border && height > 2 * border) CombineRgn(frame.Get(), frame.Get(), inside.Get(), RGN_DIFF);
    GiveWindowRegion(hWnd_, std::move(frame), FALSE);
}

void CShadowWnd::RedrawShadow() {
    RECT client;
    GetClientRect(hWnd_, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    redrawNeeded_ = false;
    if (width <= 0 || height <= 0) return;

    {
        WindowDC windowDC(hWnd_);
        UniqueMemoryDC memoryDC(windowDC.Get());
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        skinui::UniqueBitmap bitmap(CreateDIBSection(windowDC.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (memoryDC && bitmap && bits) {
            std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            skinui::ScopedSelect select(memoryDC.Get(), bitmap.Get());
            CRenderEngine::DrawImageString(memoryDC.Get(), &paintManager_, client, client, kShadowImage);
            RECT window;
            GetWindowRect(hWnd_, &window);
            POINT destination = {window.left, window.top};
            SIZE size = {width, height};
            POINT source = {0, 0};
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            UpdateLayeredWindow(hWnd_, windowDC.Get(), &destination, &size, memoryDC.Get(), &source, 0, &blend,
                                ULW_ALPHA);
            ++redrawCount_;
        }
    }
    StayBelowPopup();
}

void CShadowWnd::StayBelowPopup() {
    if (!hWnd_ || !IsWindow(popup_)) return;
    constexpr UINT kOrderOnly = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER;
    SetWindowPos(hWnd_, popup_, 0, 0, 0, 0, kOrderOnly);
    // Wine maps a layered window anew on top of its siblings after its first painting, and
    // passes an order change to the X server only for a window that becomes the topmost one;
    // a shadow placed "below the popup" is not moved there. Raising the popup, which already
    // is the topmost in the Windows order, puts it back above its shadow on the screen too.
    SetWindowPos(popup_, HWND_TOP, 0, 0, 0, 0, kOrderOnly);
}
