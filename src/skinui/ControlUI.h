// The base of every control: identity, position and size rules, appearance (colours,
// background image, border, text), state (visible, enabled, mouse), events and painting.
// Texts are UTF-8; colours are 0xAARRGGBB (a text colour's alpha is
// ignored, a background with alpha 0 is not drawn).
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "EventSource.h"
#include "ImageSlot.h"
#include "UIDefine.h"

class CControlUI;
using FINDCONTROLPROC = CControlUI*(CALLBACK*)(CControlUI*, LPVOID);

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // The class names the skin's hit test and the program compare ("ButtonUI", ...).
    virtual const char* GetClass() const;
    // This control as the named interface ("Control", "Button", "List", ...), or null.
    virtual void* GetInterface(const char* name);
    virtual UINT GetControlFlags() const;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);

    CPaintManagerUI* GetManager() const { return manager_; }
    CControlUI* GetParent() const { return parent_; }
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);

    // Text and how it is drawn.
    virtual const std::string& GetText() const { return text_; }
    virtual void SetText(const std::string& text);
    DWORD GetTextColor() const { return textColor_; }
    void SetTextColor(DWORD color);
    DWORD GetDisabledTextColor() const { return disabledTextColor_; }
    void SetDisabledTextColor(DWORD color);
    int GetFont() const { return font_; }
    void SetFont(int index);
    // DrawText flags: DT_LEFT/DT_CENTER/DT_RIGHT, DT_TOP/DT_VCENTER/DT_BOTTOM, DT_SINGLELINE...
    UINT GetTextStyle() const { return textStyle_; }
    void SetTextStyle(UINT style);
    RECT GetTextPadding() const { return Px(textPadding_); }
    void SetTextPadding(RECT padding);
    bool IsShowHtml() const { return showHtml_; }
    void SetShowHtml(bool showHtml);

    // Appearance.
    DWORD GetBkColor() const { return bkColor_; }
    void SetBkColor(DWORD color);
    const std::string& GetBkImage() const { return bkImage_.Get(); }
    void SetBkImage(const std::string& image);
    DWORD GetBorderColor() const { return borderColor_; }
    void SetBorderColor(DWORD color);
    int GetBorderSize() const { return Px(borderSize_); }
    void SetBorderSize(int size);
    SIZE GetBorderRound() const { return Px(borderRound_); }
    void SetBorderRound(SIZE round);

    // Position. Layouts place controls with SetPos; a floating control is placed at its
    // fixed position relative to its parent's top-left corner. Sizes, paddings and positions
    // are set in skin units (pixels at 96 DPI) and read in pixels of the window's DPI.
    const RECT& GetPos() const { return rcItem_; }
    // Places the control and lays out its inside, then fires OnSize. A size handler may
    // place the control again; that rectangle is kept and the event does not fire twice.
    void SetPos(RECT rc, bool needInvalidate = true);
    int GetWidth() const { return rcItem_.right - rcItem_.left; }
    int GetHeight() const { return rcItem_.bottom - rcItem_.top; }
    // The outer margin a layout keeps around the control.
    RECT GetPadding() const { return Px(padding_); }
    void SetPadding(RECT padding);
    SIZE GetFixedXY() const { return Px(fixedXY_); }
    void SetFixedXY(SIZE xy);
    // 0 means: take what the layout gives.
    int GetFixedWidth() const { return Px(fixedSize_.cx); }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return Px(fixedSize_.cy); }
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return Px(minSize_.cx); }
    void SetMinWidth(int cx);
    int GetMaxWidth() const { return Px(maxSize_.cx); }
    void SetMaxWidth(int cx);
    int GetMinHeight() const { return Px(minSize_.cy); }
    void SetMinHeight(int cy);
    int GetMaxHeight() const { return Px(maxSize_.cy); }
    void SetMaxHeight(int cy);
    // The size the control asks of its layout (0 on an axis: whatever is available).
    virtual SIZE EstimateSize(SIZE available);
    bool IsFloat() const { return float_; }
    void SetFloat(bool isFloat);

    const std::string& GetToolTip() const { return toolTip_; }
    void SetToolTip(const std::string& text);
    UINT_PTR GetTag() const { return tag_; }
    void SetTag(UINT_PTR tag) { tag_ = tag; }
    const std::string& GetUserData() const { return userData_; }
    void SetUserData(const std::string& data) { userData_ = data; }

    // State.
    virtual bool IsVisible() const { return visible_ && internVisible_; }
    virtual void SetVisible(bool visible = true);
    // Visibility given by the parent (a hidden container hides its children).
    virtual void SetInternVisible(bool visible = true);
    virtual bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return mouseEnabled_; }
    virtual void SetMouseEnabled(bool enabled = true);
    bool IsFocused() const { return focused_; }
    virtual void SetFocus();

    // Walks the control tree (a container visits its children).
    virtual CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags);

    // Repaints the control's rectangle.
    void Invalidate();
    bool IsUpdateNeeded() const { return updateNeeded_; }
    // Lays out this control's inside again (its size stays).
    void NeedUpdate();
    // Lays out the parent again (this control's size rules changed).
    void NeedParentUpdate();

    // Called once the control has its manager.
    virtual void DoInit() {}

    // Delivers an event: handlers attached to OnEvent first, then DoEvent.
    void Event(TEventUI& event);
    // Unhandled events go on to the parent.
    virtual void DoEvent(TEventUI& event);

    virtual void SetAttribute(const char* name, const char* value);
    // name="value" pairs, as the skin's default styles hold them.
    void ApplyAttributeList(const std::string& list);

    virtual void DoPaint(HDC dc, const RECT& paint);
    virtual void PaintBkColor(HDC dc);
    virtual void PaintBkImage(HDC dc);
    virtual void PaintStatusImage(HDC dc) {}
    virtual void PaintText(HDC dc) {}
    virtual void PaintBorder(HDC dc);

    // Draws one image description (a file name or the quoted form) into the control.
    bool DrawImage(HDC dc, const std::string& description);

    // The rectangle the text is drawn in: the control less its text padding.
    RECT TextRect() const;

    // Expires when the control is destroyed: lets code that sends a notification tell
    // whether the receiver destroyed the sender.
    std::weak_ptr<void> GetLifeToken();

    CEventSource OnInit;
    CEventSource OnSize;   // after every SetPos; the handler gets the control
    CEventSource OnEvent;  // the handler gets the TEventUI

protected:
    // Sets the rectangle and lays out the inside; containers extend it.
    virtual void DoSetPos(const RECT& rc, bool needInvalidate);
    // A child's size, padding, visibility or floating changed (a list measures its rows again).
    virtual void ChildSizeRulesChanged(CControlUI* child) {}
    // Skin units to pixels of the manager's DPI (unchanged without a manager).
    int Px(int value) const;
    SIZE Px(SIZE value) const { return SIZE{Px(value.cx), Px(value.cy)}; }
    RECT Px(const RECT& value) const {
        return RECT{Px(value.left), Px(value.top), Px(value.right), Px(value.bottom)};
    }
    // The text colour in effect: own, else the enclosing list row's colours, else black.
    DWORD EffectiveTextColor() const;
    const std::wstring& WideText() const;
    void PaintTextIn(HDC dc, const RECT& rc, DWORD color, int font);
    RECT paintRect_ = {};  // the part being painted, during DoPaint

    CPaintManagerUI* manager_ = nullptr;
    CControlUI* parent_ = nullptr;
    RECT rcItem_ = {};

private:
    void InvalidateArea(RECT rc);

    std::string name_;
    std::string text_;
    mutable std::wstring wideText_;
    mutable bool wideTextValid_ = false;
    std::string toolTip_;
    std::string userData_;
    UINT_PTR tag_ = 0;

    DWORD textColor_ = 0;
    DWORD disabledTextColor_ = 0;
    int font_ = -1;
    UINT textStyle_ = DT_VCENTER | DT_SINGLELINE;
    RECT textPadding_ = {};
    bool showHtml_ = false;

    DWORD bkColor_ = 0;
    ImageSlot bkImage_;
    DWORD borderColor_ = 0;
    int borderSize_ = 0;
    SIZE borderRound_ = {};

    RECT padding_ = {};
    SIZE fixedXY_ = {};
    SIZE fixedSize_ = {};
    SIZE minSize_ = {};
    SIZE maxSize_ = {9999, 9999};
    bool float_ = false;

    bool visible_ = true;
    bool internVisible_ = true;
    bool enabled_ = true;
    bool mouseEnabled_ = true;
    bool focused_ = false;
    bool updateNeeded_ = false;
    bool inSizeEvent_ = false;
    std::shared_ptr<char> lifeToken_;
};
