// The popup menu; see AppMenu.h.
#include "AppMenu.h"

#include "UniqueHandle.h"

namespace {

// One axis of the placement: [low, high) is pushed back to end at the work area's end when
// it runs past it, or put at 0 when it is as large as the work area or larger.
void FitAxis(LONG& low, LONG& high, LONG size, LONG workLow, LONG workHigh) {
    // For a work area from 0 to 1040, a popup 200 high asked for at 1000 would end at 1200, so it
    // becomes 840 to 1040. One that already ends inside is left where it was asked for.
    if (high <= workHigh) return;
    if (size < workHigh - workLow) {
        high = workHigh;
        low = workHigh - size;
    } else {
        low = 0;
        high = size;
    }
}

WorkAreaSource& WorkAreaSourceSlot() {
    static WorkAreaSource source;
    return source;
}

}  // namespace

void SetWorkAreaSource(WorkAreaSource source) { WorkAreaSourceSlot() = std::move(source); }

RECT WorkAreaAt(POINT at) {
    // A source that was set replaces the system's answer; setting an empty one brings the monitor
    // lookup back.
    if (WorkAreaSourceSlot()) return WorkAreaSourceSlot()(at);
    MONITORINFO monitor = {sizeof monitor};
    // The structure's size must be filled in beforehand or the call fails. The nearest-monitor
    // flag gives a result even for a point that lies on no screen.
    GetMonitorInfo(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

RECT WorkAreaOfWindow(HWND window, POINT inside) {
    if (WorkAreaSourceSlot()) return WorkAreaSourceSlot()(inside);
    MONITORINFO monitor = {sizeof monitor};
    GetMonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

namespace {

// [low, low + size) moved into [workLow, workHigh), to workLow when it is larger.
LONG ClampInto(LONG low, LONG size, LONG workLow, LONG workHigh) {
    if (low + size > workHigh) low = workHigh - size;
    return low < workLow ? workLow : low;
}

// Between the control and the popup's panel.
constexpr LONG kGapToControl = 2;

}  // namespace

RECT PlacePopupBeside(const RECT& control, SIZE size, const RECT& work, int border) {
    const LONG below = control.bottom + kGapToControl - border;
    const LONG above = control.top - kGapToControl + border - size.cy;
    LONG top = below;
    if (below + size.cy > work.bottom) {
        // The side with more room, when neither has enough.
        const bool aboveFits = above >= work.top;
        top = aboveFits || control.top - work.top > work.bottom - control.bottom ? above : below;
    }
    top = ClampInto(top, size.cy, work.top, work.bottom);
    const LONG left = ClampInto(control.left - border, size.cx, work.left, work.right);
    return RECT{left, top, left + size.cx, top + size.cy};
}

RECT PlacePopup(POINT at, SIZE size, const RECT& work) {
    RECT r = {at.x, at.y, at.x + size.cx, at.y + size.cy};
    FitAxis(r.top, r.bottom, size.cy, work.top, work.bottom);
    FitAxis(r.left, r.right, size.cx, work.left, work.right);
    return r;
}

CAppMenu::CAppMenu(const char* layoutFile) : layoutFile_(layoutFile ? layoutFile : "") {}

CAppMenu::~CAppMenu() {
    // Normally the windows are gone with their owner by now; a popup freed early takes them along.
    CloseShadow();
    if (IsWindow(hWnd_)) DestroyWindow(hWnd_);
}

void CAppMenu::Popup(CControlUI* anchor, int x, int y, int menuInitValue) {
    // The owner window and the receiver of the menu's notifications both come from the anchor's
    // manager, so without one there is nothing to open.
    if (!anchor || !anchor->GetManager()) return;
    anchor_ = anchor;
    x_ = x;
    y_ = y;
    menuInitValue_ = menuInitValue;
    HWND parent = anchor->GetManager()->GetPaintWindow();
    // The shadow has to exist before the menu window: WM_MOVE and WM_SIZE can arrive while Create
    // is still running, and they pass place and size on to it.
    if (!shadow_) shadow_ = std::make_unique<CShadowWnd>();
    shadow_->Create(parent, "", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    Create(parent, "", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW);
    if (!hWnd_) {
        CloseShadow();
        return;
    }
    if (shadow_) shadow_->SetPopup(hWnd_);
    // For a popup GetParent gives the owner, so the loop climbs through nested popups to the
    // outermost window, whose frame is to look active.
    HWND top = hWnd_;
    while (HWND above = GetParent(top)) top = above;
    ::ShowWindow(hWnd_, SW_SHOW);
    SetForegroundWindow(hWnd_);
    if (shadow_) shadow_->StayBelowPopup();
    // The main window's frame keeps looking active while its popup has the focus.
    ::SendMessage(top, WM_NCACTIVATE, TRUE, 0);
}

void CAppMenu::Show(CControlUI* anchor, const PopupPlace& place, int menuInitValue) {
    if (!anchor || !anchor->GetManager()) return;
    POINT at = place.point;
    besideAnchor_ = place.kind == PopupPlace::kBesideAnchor;
    if (besideAnchor_) {
        anchorOnScreen_ = anchor->GetPos();
        MapWindowPoints(anchor->GetManager()->GetPaintWindow(), nullptr, reinterpret_cast<POINT*>(&anchorOnScreen_), 2);
        at = POINT{anchorOnScreen_.left, anchorOnScreen_.bottom};
    } else if (place.kind == PopupPlace::kCursor) {
        GetCursorPos(&at);
    }
    Popup(anchor, at.x, at.y, menuInitValue);
}

void CAppMenu::Build() {
    paintManager_.Init(hWnd_);
    // The shadow's frame is as wide as the popup's inset, at the popup's DPI, before either is sized.
    if (shadow_) shadow_->SetDpi(paintManager_.GetDpi());
    CDialogBuilder builder;
    CControlUI* root = builder.Create(layoutFile_.c_str(), owner_, &paintManager_);
    if (root) paintManager_.AttachDialog(root);
    paintManager_.AddNotifier(this);
    paintManager_.SetRoundCorner(3, 3);
    if (anchor_ && root) {
        anchor_->GetManager()->SendNotify(root, "menuinit", static_cast<WPARAM>(menuInitValue_),
                                          reinterpret_cast<LPARAM>(&paintManager_), true);
    }
    OnLayoutBuilt();
    PlaceMenu();
}

void CAppMenu::PlaceMenu() {
    RECT window;
    GetWindowRect(hWnd_, &window);
    if (besideAnchor_) {
        // The monitor of the window it opens from, wherever that window is (maximised too).
        const HWND opener = anchor_ && anchor_->GetManager() ? anchor_->GetManager()->GetPaintWindow() : hWnd_;
        const POINT middle = {(anchorOnScreen_.left + anchorOnScreen_.right) / 2,
                              (anchorOnScreen_.top + anchorOnScreen_.bottom) / 2};
        const RECT r = PlacePopupBeside(anchorOnScreen_, SIZE{window.right - window.left, window.bottom - window.top},
                                        WorkAreaOfWindow(opener, middle), paintManager_.Scale(CShadowWnd::kBorder));
        SetWindowPos(hWnd_, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The monitor of the point asked for: while the window is created it lies at the default
    // place, which is always on the primary monitor.
    const POINT at = {x_, y_};
    const RECT r = PlacePopup(at, SIZE{window.right - window.left, window.bottom - window.top}, WorkAreaAt(at));
    SetWindowPos(hWnd_, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// True means the message is finished with; false lets the paint manager see it too. Focus may stay
// in the menu or its direct children, and the shadow hands it straight back. A null receiver, as
// when another program takes the focus, has no matching parent and closes the menu.
bool CAppMenu::OnKillFocus(HWND receiver) {
    if (receiver == hWnd_) return true;
    if (shadow_ && receiver == shadow_->GetHWND()) {
        CWindowWnd::HandleMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(receiver), 0);
        ::SetFocus(hWnd_);
        return true;
    }
    if (GetParent(receiver) != hWnd_) {
        Close();
        return false;
    }
    return true;
}

void CAppMenu::CloseShadow() {
    // The WM_CLOSE handler and the destructor both come here; once the pointer is reset, a second
    // call does nothing.
    if (!shadow_) return;
    // Closed at once rather than posted, so that the object can go now.
    if (IsWindow(shadow_->GetHWND())) ::SendMessage(shadow_->GetHWND(), WM_CLOSE, 0, 0);
    shadow_.reset();
}

LRESULT CAppMenu::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_CREATE:
            Build();
            return 0;
        case WM_MOVE:
            if (shadow_) {
                RECT window;
                GetWindowRect(hWnd_, &window);
                SetWindowPos(shadow_->GetHWND(), nullptr, window.left, window.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) {
                RECT window;
                GetWindowRect(hWnd_, &window);
                OffsetRect(&window, -window.left, -window.top);
                const int width = window.right, height = window.bottom;
                const int border = paintManager_.Scale(CShadowWnd::kBorder);
                InflateRect(&window, -border, -border);
                GiveWindowRegion(hWnd_, UniqueRegion(CreateRectRgnIndirect(&window)), TRUE);
                if (shadow_) {
                    SetWindowPos(shadow_->GetHWND(), nullptr, 0, 0, width, height,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && shadow_) shadow_->StayBelowPopup();
            break;
        case WM_KILLFOCUS:
            if (OnKillFocus(reinterpret_cast<HWND>(wParam))) return 0;
            break;
        case WM_CLOSE:
            CloseShadow();
            DestroyWithoutHiding(hWnd_);
            break;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) Close();
            return 0;
        default:
            break;
    }
    LRESULT result = 0;
    if (paintManager_.MessageHandler(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CAppMenu::ForwardMenuItem(CControlUI* sender) {
    if (anchor_ && anchor_->GetManager()) anchor_->GetManager()->SendNotify(sender, "menuitem", 0, 0, true);
}

// A click reports the item and closes the menu, "itemclick" reports it and leaves the menu open,
// and "itemselect" closes without a report.
void CAppMenu::Notify(TNotifyUI& msg) {
    if (msg.sType == "itemselect") {
        Close();
    } else if (msg.sType == "click") {
        ForwardMenuItem(msg.pSender);
        Close();
    } else if (msg.sType == "itemclick") {
        ForwardMenuItem(msg.pSender);
    } else if (msg.sType == "windowinit") {
        OnWindowInit();
    }
}
