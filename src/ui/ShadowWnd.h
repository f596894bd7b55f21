// The soft shadow and rounded frame around a popup: a layered window with per-pixel alpha
// kept right behind the popup at the popup's full size. The popup clips itself kBorder
// (scaled by the popup's DPI) inside, and this window's region is only that frame: wherever
// the window system stacks the two, no shadow pixel can ever lie over the popup's own.
#pragma once
#include "UIlib.h"

// Lets a popup window that is about to be destroyed go without the hiding step. Wine hides a
// window that a window manager handles only once the manager confirms it, waiting up to two
// seconds for that; without a window manager every popup close would freeze the program that
// long. A window no longer flagged visible is destroyed without that step. Only under Wine.
void DestroyWithoutHiding(HWND window);

class CShadowWnd : public CWindowWnd {
public:
    CShadowWnd() = default;

    // The width of the frame that the shadow shows around the popup, in skin units.
    static constexpr int kBorder = 8;
    // The popup's DPI: the frame and its picture are drawn at it. Before the shadow is sized.
    void SetDpi(int dpi) { paintManager_.SetDpi(dpi); }
    // The frame's width in pixels at that DPI.
    int Border() const { return paintManager_.Scale(kBorder); }
    // The picture drawn over the whole window.
    static constexpr char kShadowImage[] = "file='menu_bk.png' corner='40,8,8,8'";
    static constexpr UINT kRedrawTimer = 9000;

    // The popup this shadow lies under (not owned); the shadow keeps itself right below it.
    void SetPopup(HWND popup) { popup_ = popup; }
    // Puts the shadow back right below its popup, whatever the window system did to the order.
    void StayBelowPopup();

    bool IsRedrawNeeded() const { return redrawNeeded_; }
    int RedrawCount() const { return redrawCount_; }

protected:
    const char* GetWindowClassName() const override { return "UIShadow"; }
    const char* GetSuperClassName() const override { return nullptr; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND) override {}

private:
    void RedrawShadow();
    void KeepToTheFrame(int width, int height);

    bool redrawNeeded_ = false;
    HWND popup_ = nullptr;
    int redrawCount_ = 0;
    // Resolves the picture from the skin; never attached to the window.
    CPaintManagerUI paintManager_;
};
