// The base of a skinned top-level window: on creation it builds its layout from the skin
// the derived window names (folder, file, resource kind and id), attaches it to its paint
// manager and receives the controls' notifications. It draws its own frame: no system
// caption, the layout's caption band drags the window, its sizing margins (sizebox) resize
// it, rounded corners, maximising to the work area, and the skin follows the monitor's DPI.
// Escape closes the window; Return does nothing.
//
// A derived window overrides the skin queries, Notify for the notifications, CreateControl
// for custom tags, and any message hook below (a hook sets bHandled = false to let the
// toolkit's handling continue).
#pragma once
#include <string>

#include "PaintManagerUI.h"
#include "UIDefine.h"
#include "WindowWnd.h"

// The maximised place and size of a window on a monitor (screen coordinates of both
// rectangles): the monitor's work area.
void FitMaximisedToWorkArea(const RECT& monitor, const RECT& work, MINMAXINFO& info);
// Where a point (client coordinates) lies on a window's sizing margins (box: the margins'
// widths, left, top, right, bottom): HTLEFT, HTBOTTOMRIGHT..., or HTNOWHERE inside them.
LRESULT SizingEdgeAt(POINT pt, const RECT& client, const RECT& box);

class WindowImplBase : public CWindowWnd, public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback {
public:
    WindowImplBase() = default;
    ~WindowImplBase() override = default;

    CPaintManagerUI& GetPaintManager() { return paintManager_; }
    // Why creation failed, when Create returned null.
    const std::string& GetSkinError() const { return skinError_; }

    // After the layout is attached, before creation returns.
    virtual void InitWindow() {}
    void Notify(TNotifyUI& msg) override;
    CControlUI* CreateControl(const char* pstrClass) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

protected:
    // The skin folder (relative to the program's folder, with a trailing backslash) becomes
    // the resource path when none is set; the skin file is the layout to build.
    virtual std::string GetSkinFolder() = 0;
    virtual std::string GetSkinFile() = 0;
    virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }
    // The resource holding the skin archive (type "ZIPRES"), e.g. MAKEINTRESOURCEW(101).
    virtual LPCWSTR GetResourceID() const { return nullptr; }
    // The zip file for UILIB_ZIP.
    virtual std::string GetZIPFileName() const { return std::string(); }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Escape closes the window, Return is swallowed; other keys are not handled.
    virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam, bool& bHandled);
    // The caption buttons "closebtn", "minbtn", "maxbtn" and "restorebtn".
    virtual void OnClick(TNotifyUI& msg);

    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // HTCAPTION on the caption band's empty background (not on its buttons, options or texts),
    // else HTCLIENT; pt is in client coordinates.
    LRESULT CaptionHitTest(POINT pt, const RECT& client);
    virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // The window went to a monitor of another DPI: the skin is laid out and drawn at the new
    // one, in the place and size the system suggests.
    virtual LRESULT OnDpiChanged(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    // Builds the skin into the paint manager; false (with skinError_ set) when it cannot.
    bool BuildSkin();
    // Shows "maxbtn" or "restorebtn" to match the window's state.
    void SyncMaximizeButtons();
    // The window fills its monitor's work area and is maximised (IsZoomed), or goes back to
    // where it was before. Done here rather than by the system: see Maximise.
    void Maximise();
    void Restore();

    CPaintManagerUI paintManager_;
    RECT normalRect_ = {};  // where the window was before it was maximised
    std::string skinError_;
};
