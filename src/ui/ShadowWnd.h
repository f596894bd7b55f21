// The soft shadow and rounded frame around a popup: a layered window with per-pixel alpha
// kept right behind the popup at the popup's full size. The popup clips itself 8 pixels
// inside, so the border of this window's picture is what shows around it.
#pragma once
#include "UIlib.h"

class CShadowWnd : public CWindowWnd {
public:
    CShadowWnd() = default;

    // The picture drawn over the whole window.
    static constexpr char kShadowImage[] = "file='menu_bk.png' corner='40,8,8,8'";
    static constexpr UINT kRedrawTimer = 9000;

    bool IsRedrawNeeded() const { return redrawNeeded_; }

protected:
    const char* GetWindowClassName() const override { return "UIShadow"; }
    const char* GetSuperClassName() const override { return nullptr; }
    UINT GetClassStyle() const override { return CS_HREDRAW | CS_VREDRAW; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND) override {}

private:
    void RedrawShadow();

    bool redrawNeeded_ = false;
    // Resolves the picture from the skin; never attached to the window.
    CPaintManagerUI paintManager_;
};
