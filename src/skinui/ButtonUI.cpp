// Button states follow the mouse: hot while it is over the button, pushed while the left
// button is held after a press on it (and the mouse is still over it).
#include "ButtonUI.h"

#include <cstring>

#include "ImageDescription.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"

// A button's text sits in its middle unless the skin says otherwise.
CButtonUI::CButtonUI() { SetTextStyle(DT_SINGLELINE | DT_VCENTER | DT_CENTER); }

const char* CButtonUI::GetClass() const { return "ButtonUI"; }

void* CButtonUI::GetInterface(const char* name) {
    if (std::strcmp(name, "Button") == 0) return this;
    return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const { return (IsEnabled() ? UINT{UIFLAG_SETCURSOR} : 0u) | UIFLAG_TABSTOP; }

bool CButtonUI::Activate() {
    if (!IsEnabled()) return false;
    if (manager_) manager_->SendNotify(this, "click");
    return true;
}

void CButtonUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!enabled) buttonState_ = 0;
}

void CButtonUI::SetImage(ImageKind kind, const std::string& image) {
    if (images_[kind].Set(image)) Invalidate();
}

void CButtonUI::SetNormalImage(const std::string& image) { SetImage(kNormal, image); }
void CButtonUI::SetHotImage(const std::string& image) { SetImage(kHot, image); }
void CButtonUI::SetPushedImage(const std::string& image) { SetImage(kPushed, image); }
void CButtonUI::SetFocusedImage(const std::string& image) { SetImage(kFocused, image); }
void CButtonUI::SetDisabledImage(const std::string& image) { SetImage(kDisabled, image); }
void CButtonUI::SetForeImage(const std::string& image) { SetImage(kFore, image); }
void CButtonUI::SetHotForeImage(const std::string& image) { SetImage(kHotFore, image); }

void CButtonUI::SetHotTextColor(DWORD color) {
    hotTextColor_ = color;
    Invalidate();
}

void CButtonUI::SetPushedTextColor(DWORD color) {
    pushedTextColor_ = color;
    Invalidate();
}

void CButtonUI::SetFocusedTextColor(DWORD color) {
    focusedTextColor_ = color;
    Invalidate();
}

void CButtonUI::SetHotBkColor(DWORD color) {
    hotBkColor_ = color;
    Invalidate();
}

void CButtonUI::SetPushedBkColor(DWORD color) {
    pushedBkColor_ = color;
    Invalidate();
}

void CButtonUI::SetDisabledBkColor(DWORD color) {
    disabledBkColor_ = color;
    Invalidate();
}

void CButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (PtInRect(&rcItem_, event.ptMouse) && IsEnabled()) {
                buttonState_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if (buttonState_ & UISTATE_CAPTURED) {
                UINT before = buttonState_;
                if (PtInRect(&rcItem_, event.ptMouse)) {
                    buttonState_ |= UISTATE_PUSHED;
                } else {
                    buttonState_ &= ~UISTATE_PUSHED;
                }
                if (before != buttonState_) Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if (buttonState_ & UISTATE_CAPTURED) {
                bool inside = PtInRect(&rcItem_, event.ptMouse) != FALSE;
                buttonState_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                // The receiver may destroy this button: nothing touches it afterwards.
                if (inside) Activate();
            }
            return;
        // Enter and leave go on to the parent too: a list row stays hot under its buttons.
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                buttonState_ |= UISTATE_HOT;
                Invalidate();
            }
            break;
        case UIEVENT_MOUSELEAVE:
            if (buttonState_ & UISTATE_HOT) {
                buttonState_ &= ~UISTATE_HOT;
                Invalidate();
            }
            break;
        case UIEVENT_SETCURSOR:
            ::SetCursor(::LoadCursor(nullptr, IsEnabled() ? IDC_HAND : IDC_ARROW));
            return;
        case UIEVENT_KEYDOWN:
            if (event.chKey == VK_SPACE || event.chKey == VK_RETURN) {
                Activate();
                return;
            }
            break;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetAttribute(const char* name, const char* value) {
    static const struct {
        const char* name;
        ImageKind kind;
    } kImages[] = {{"normalimage", kNormal}, {"hotimage", kHot},         {"pushedimage", kPushed},
                   {"focusedimage", kFocused}, {"disabledimage", kDisabled}, {"foreimage", kFore},
                   {"hotforeimage", kHotFore}};
    for (const auto& image : kImages) {
        if (std::strcmp(name, image.name) == 0) return SetImage(image.kind, value);
    }
    std::string key = name;
    if (key == "hottextcolor") {
        SetHotTextColor(ParseColorValue(value));
    } else if (key == "pushedtextcolor") {
        SetPushedTextColor(ParseColorValue(value));
    } else if (key == "focusedtextcolor") {
        SetFocusedTextColor(ParseColorValue(value));
    } else if (key == "hotbkcolor") {
        SetHotBkColor(ParseColorValue(value));
    } else if (key == "pushedbkcolor") {
        SetPushedBkColor(ParseColorValue(value));
    } else if (key == "disabledbkcolor") {
        SetDisabledBkColor(ParseColorValue(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

DWORD CButtonUI::StateColor(DWORD normal, DWORD hot, DWORD pushed) const {
    if (!IsEnabled()) return normal;
    if ((buttonState_ & UISTATE_PUSHED) && pushed != 0) return pushed;
    if ((buttonState_ & (UISTATE_HOT | UISTATE_PUSHED)) && hot != 0) return hot;
    return normal;
}

void CButtonUI::PaintBkColor(HDC dc) {
    DWORD color = !IsEnabled() && disabledBkColor_ != 0 ? disabledBkColor_
                                                         : StateColor(GetBkColor(), hotBkColor_, pushedBkColor_);
    CRenderEngine::DrawFill(dc, rcItem_, GetBorderRound(), color);
}

void CButtonUI::PaintStatusImage(HDC dc) {
    // Each state falls back to the normal picture when the skin gives it none.
    ImageKind face = kNormal;
    if (!IsEnabled()) {
        face = kDisabled;
    } else if (buttonState_ & UISTATE_PUSHED) {
        face = kPushed;
    } else if (buttonState_ & UISTATE_HOT) {
        face = kHot;
    } else if (IsFocused()) {
        face = kFocused;
    }
    if (face == kNormal || !images_[face].Draw(dc, manager_, rcItem_, paintRect_)) {
        images_[kNormal].Draw(dc, manager_, rcItem_, paintRect_);
    }
    bool hot = IsEnabled() && (buttonState_ & (UISTATE_HOT | UISTATE_PUSHED));
    if (!hot || !images_[kHotFore].Draw(dc, manager_, rcItem_, paintRect_)) {
        images_[kFore].Draw(dc, manager_, rcItem_, paintRect_);
    }
}

void CButtonUI::PaintText(HDC dc) {
    DWORD color = StateColor(EffectiveTextColor(), hotTextColor_, pushedTextColor_);
    if (IsEnabled() && IsFocused() && focusedTextColor_ != 0 && !(buttonState_ & (UISTATE_HOT | UISTATE_PUSHED))) {
        color = focusedTextColor_;
    }
    PaintTextIn(dc, TextRect(), color, GetFont());
}
