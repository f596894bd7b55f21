// The skinned popup used for the main menu and, through CAppMenuEx, the output format
// chooser: built from a layout file, placed at a point inside the work area, drawn with a
// shadow, forwarding clicks on its rows to the window that opened it as "menuitem", and
// closing when a row is chosen, on Escape, or when the focus leaves it. One object serves
// one showing; the opener keeps it until the notifications it queued have been handled.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ShadowWnd.h"
#include "UIlib.h"

// Where a popup of the given size goes when asked for at `at`: pushed left or up only as far
// as needed to stay inside the work area, to 0 on an axis where it is larger than the area.
RECT PlacePopup(POINT at, SIZE size, const RECT& work);

// Where a popup of the given size goes when it opens beside a control (screen rectangle):
// its panel, inside the shadow border around it, starts at the control's left edge just below
// it, or just above it when the work area has no room below; always inside the work area.
RECT PlacePopupBeside(const RECT& control, SIZE size, const RECT& work, int border);

// The work area of the monitor a popup opens on, by the point it opens at. Tests replace it
// with fake monitor geometry; null restores the system's.
using WorkAreaSource = std::function<RECT(POINT)>;
void SetWorkAreaSource(WorkAreaSource source);
RECT WorkAreaAt(POINT at);
// The work area of the monitor that holds most of the window (the test source, when set, is
// asked for the point given).
RECT WorkAreaOfWindow(HWND window, POINT inside);

// Where a popup opens: at the cursor, at a screen point, or beside the control it opens from.
struct PopupPlace {
    enum Kind { kCursor, kPoint, kBesideAnchor } kind = kCursor;
    POINT point = {};
};

class CAppMenu : public CWindowWnd, public INotifyUI {
public:
    explicit CAppMenu(const char* layoutFile);
    ~CAppMenu() override;

    // The window whose control factory expands custom tags in the layout (not owned).
    void SetOwner(IDialogBuilderCallback* owner) { owner_ = owner; }
    // Does nothing without an anchor. The popup's top-left corner goes to (x, y); "menuinit"
    // carries menuInitValue to the anchor's window.
    void Popup(CControlUI* anchor, int x, int y, int menuInitValue);
    // Popup at the place asked for.
    void Show(CControlUI* anchor, const PopupPlace& place, int menuInitValue);

    CPaintManagerUI& GetPaintManager() { return paintManager_; }
    CShadowWnd* GetShadow() const { return shadow_.get(); }
    CControlUI* GetAnchor() const { return anchor_; }

    void Notify(TNotifyUI& msg) override;

protected:
    const char* GetWindowClassName() const override { return "MenuWnd"; }
    const char* GetSuperClassName() const override { return nullptr; }
    UINT GetClassStyle() const override { return 0; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND) override {}

    // The layout has been built and attached, before the popup is placed: a popup may hide
    // rows and give its window the size of what is left.
    virtual void OnLayoutBuilt() {}
    // The layout reported "windowinit".
    virtual void OnWindowInit() {}
    // Queues "menuitem" from the clicked control to the anchor's window.
    void ForwardMenuItem(CControlUI* sender);
    // The layout's control of that name, as the type the caller knows it to be; null when none.
    template <typename Control = CControlUI>
    Control* Named(const char* name) {
        return static_cast<Control*>(paintManager_.FindControl(std::string(name)));
    }

    CPaintManagerUI paintManager_;

private:
    void Build();
    void PlaceMenu();
    bool OnKillFocus(HWND receiver);
    void CloseShadow();

    CControlUI* anchor_ = nullptr;  // not owned
    int x_ = 0;
    int y_ = 0;
    bool besideAnchor_ = false;
    RECT anchorOnScreen_ = {};
    std::unique_ptr<CShadowWnd> shadow_;
    std::string layoutFile_;
    int menuInitValue_ = 0;
    IDialogBuilderCallback* owner_ = nullptr;
};
