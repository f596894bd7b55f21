// A push button: images for the normal, hot, pushed, focused and disabled states and a fore
// image on top; hot and pushed text and background colours. A press and a release both
// inside the button send "click"; a disabled button sends nothing.
#pragma once
#include "LabelUI.h"

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    UINT GetControlFlags() const override;

    // Sends "click" as if the button had been clicked; false when it is disabled.
    virtual bool Activate();
    void SetEnabled(bool enabled = true) override;
    UINT GetButtonState() const { return buttonState_; }

    const std::string& GetNormalImage() const { return images_[kNormal].Get(); }
    void SetNormalImage(const std::string& image);
    const std::string& GetHotImage() const { return images_[kHot].Get(); }
    void SetHotImage(const std::string& image);
    const std::string& GetPushedImage() const { return images_[kPushed].Get(); }
    void SetPushedImage(const std::string& image);
    const std::string& GetFocusedImage() const { return images_[kFocused].Get(); }
    void SetFocusedImage(const std::string& image);
    const std::string& GetDisabledImage() const { return images_[kDisabled].Get(); }
    void SetDisabledImage(const std::string& image);
    const std::string& GetForeImage() const { return images_[kFore].Get(); }
    // The picture drawn over the button's face (a row preview uses it); "" removes it.
    void SetForeImage(const std::string& image);
    const std::string& GetHotForeImage() const { return images_[kHotFore].Get(); }
    void SetHotForeImage(const std::string& image);

    DWORD GetHotTextColor() const { return hotTextColor_; }
    void SetHotTextColor(DWORD color);
    DWORD GetPushedTextColor() const { return pushedTextColor_; }
    void SetPushedTextColor(DWORD color);
    DWORD GetFocusedTextColor() const { return focusedTextColor_; }
    void SetFocusedTextColor(DWORD color);
    DWORD GetHotBkColor() const { return hotBkColor_; }
    void SetHotBkColor(DWORD color);
    DWORD GetPushedBkColor() const { return pushedBkColor_; }
    void SetPushedBkColor(DWORD color);
    DWORD GetDisabledBkColor() const { return disabledBkColor_; }
    void SetDisabledBkColor(DWORD color);

    void DoEvent(TEventUI& event) override;
    void SetAttribute(const char* name, const char* value) override;
    void PaintBkColor(HDC dc) override;
    void PaintStatusImage(HDC dc) override;
    void PaintText(HDC dc) override;

protected:
    enum ImageKind { kNormal, kHot, kPushed, kFocused, kDisabled, kFore, kHotFore, kImageKinds };
    void SetImage(ImageKind kind, const std::string& image);
    // The colour a state-dependent value takes: pushed, else hot, else the normal one.
    DWORD StateColor(DWORD normal, DWORD hot, DWORD pushed) const;

    UINT buttonState_ = 0;
    ImageSlot images_[kImageKinds];
    DWORD hotTextColor_ = 0;
    DWORD pushedTextColor_ = 0;
    DWORD focusedTextColor_ = 0;
    DWORD hotBkColor_ = 0;
    DWORD pushedBkColor_ = 0;
    DWORD disabledBkColor_ = 0;
};
