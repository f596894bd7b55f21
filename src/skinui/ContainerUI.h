// A control that holds and owns child controls: inset, child padding, optional scroll bars,
// hit testing and painting of its children. By itself it gives every child its whole
// inside; the vertical, horizontal and tab layouts arrange them.
#pragma once
#include <memory>
#include <vector>

#include "ControlUI.h"

class CScrollBarUI;

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    virtual CControlUI* GetItemAt(int index) const;
    virtual int GetItemIndex(CControlUI* control) const;
    virtual bool SetItemIndex(CControlUI* control, int index);
    virtual int GetCount() const { return static_cast<int>(items_.size()); }
    // The container takes ownership of added controls.
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    // Destroys the control unless doNotDestroy (then the caller owns it again).
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
    virtual bool RemoveAt(int index, bool doNotDestroy = false);
    virtual void RemoveAll();

    RECT GetInset() const { return Px(inset_); }
    void SetInset(RECT inset);
    int GetChildPadding() const { return Px(childPadding_); }
    void SetChildPadding(int padding);
    bool IsMouseChildEnabled() const { return mouseChildEnabled_; }
    void SetMouseChildEnabled(bool enabled = true);
    // The first control of that name inside this one.
    CControlUI* FindSubControl(const std::string& name);

    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;
    void DoPaint(HDC dc, const RECT& paint) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(const char* name, const char* value) override;

    // Scrolling, in pixels.
    virtual SIZE GetScrollPos() const;
    virtual SIZE GetScrollRange() const;
    virtual void SetScrollPos(SIZE pos);
    virtual int GetScrollLineSize() const { return 30; }
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    virtual void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
    virtual CScrollBarUI* GetVerticalScrollBar() const { return vScroll_.get(); }
    virtual CScrollBarUI* GetHorizontalScrollBar() const { return hScroll_.get(); }

protected:
    void DoSetPos(const RECT& rc, bool needInvalidate) override;
    // The inside: the rectangle less the inset and the visible scroll bars.
    RECT ContentRect() const;
    // Shows or hides the scroll bars for content of the given size and places them;
    // returns whether a bar appeared or disappeared (the content must be arranged again).
    bool ProcessScrollBar(int cxRequired, int cyRequired);
    // Lays children one after another (vertically or horizontally) inside the container,
    // shifted by the scroll position, and shows the scroll bars the content needs.
    void ArrangeAsLine(const RECT& rc, bool vertical, bool needInvalidate);
    // One arranging pass within rc; returns the size the content needs.
    SIZE ArrangeLine(RECT rc, bool vertical);
    // Places a floating child at its fixed position relative to this container.
    void PlaceFloat(CControlUI* child);
    // Paints the children inside the content rectangle (floating ones inside the whole).
    void PaintChildren(HDC dc, const RECT& paint);
    void PaintScrollBars(HDC dc, const RECT& paint);

    std::vector<std::unique_ptr<CControlUI>> items_;
    RECT inset_ = {};
    int childPadding_ = 0;
    bool mouseChildEnabled_ = true;
    std::unique_ptr<CScrollBarUI> vScroll_;
    std::unique_ptr<CScrollBarUI> hScroll_;
    std::string vScrollStyle_;
    std::string hScrollStyle_;

private:
    int IndexOf(CControlUI* control) const;
    // The manager's default style for scroll bars first, then this container's own.
    void StyleScrollBar(CScrollBarUI& bar, bool horizontal);
};
