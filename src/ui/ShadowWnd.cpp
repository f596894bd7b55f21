// The shadow window. It redraws from a 10 ms timer rather than on WM_SIZE, so that a popup
// that is sized several times while it is laid out costs one drawing.
#include "ShadowWnd.h"

#include <cstring>

#include "GdiObjects.h"

LRESULT CShadowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_CREATE:
            SetTimer(hWnd_, kRedrawTimer, 10, nullptr);
            break;
        case WM_SIZE:
            redrawNeeded_ = true;
            break;
        case WM_CLOSE:
            KillTimer(hWnd_, kRedrawTimer);
            break;
        case WM_TIMER:
            if (LOWORD(wParam) == kRedrawTimer && redrawNeeded_ && !IsIconic(hWnd_)) RedrawShadow();
            break;
        default:
            break;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CShadowWnd::RedrawShadow() {
    RECT client;
    GetClientRect(hWnd_, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    redrawNeeded_ = false;
    if (width <= 0 || height <= 0) return;

    HDC windowDC = GetDC(hWnd_);
    {
        skinui::UniqueMemoryDC memoryDC(windowDC);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        skinui::UniqueBitmap bitmap(CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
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
            UpdateLayeredWindow(hWnd_, windowDC, &destination, &size, memoryDC.Get(), &source, 0, &blend, ULW_ALPHA);
        }
    }
    ReleaseDC(hWnd_, windowDC);
}
