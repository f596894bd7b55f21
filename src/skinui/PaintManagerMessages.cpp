// Window messages into control events: the mouse (hot, pushed and captured controls), the
// keyboard to the focused control and Tab between controls, timers, the tooltip, painting
// and queued notifications.
#include <windowsx.h>

#include <algorithm>

#include "ButtonUI.h"
#include "ControlUI.h"
#include "PaintManagerShared.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"
#include "SkinText.h"
#include "SystemLibrary.h"

namespace {

// Turns the messages of a skinned window into events for single controls. TranslateMessage lets
// pre-message filters see a message first; MessageHandler then runs the window's own filters and
// handles what they leave. For the mouse it finds the control under the point, updates hot_,
// pushed_ and lastMouse_, and calls SendEvent, which runs the control's code before it returns.
// That code may delete controls or move the focus, so the state is set before an event goes out
// and compared again after it. The tooltip follows the hot control and is watched by a timer of
// its own.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// In pixels. A tooltip with a maximum width wraps longer text onto further lines.
constexpr int kToolTipWidth = 400;
// While a tip is shown it is checked this often: a control hidden, disabled or covered
// without a mouse message (a drop, a run starting, a window opening) takes its tip along.
constexpr UINT_PTR kToolTipWatchTimer = 0x0FFF;
// In milliseconds, so a tip outlives its reason by about a tenth of a second.
constexpr UINT kToolTipWatchMs = 100;

}  // namespace

// A null control is ignored, so callers may pass on the result of FindControl unchecked.
void CPaintManagerUI::SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam) {
    if (!control) return;
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    // wParam holds the virtual key code for a key press and the character code for a typed
    // character; chKey takes either.
    if (type == UIEVENT_KEYDOWN || type == UIEVENT_CHAR) event.chKey = static_cast<TCHAR>(wParam);
    // A negative GetKeyState means the key is down. Ctrl and Shift held together give MK_CONTROL |
    // MK_SHIFT, which is 8 | 4 = 12.
    event.wKeyState =
        static_cast<WORD>((GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0) | (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0));
    control->Event(event);
}

void CPaintManagerUI::UpdateHot(POINT pt) {
    CControlUI* now = FindControl(pt);
    if (now == hot_) return;
    HideToolTip();
    tipHeldBackFor_ = nullptr;
    CControlUI* old = hot_;
    hot_ = now;
    if (old) SendEvent(old, UIEVENT_MOUSELEAVE, pt);
    if (now && hot_ == now) SendEvent(now, UIEVENT_MOUSEENTER, pt);
}

// Asked before a tip is shown and again at each watch tick. The whole parent chain counts, since a
// hidden or disabled parent takes its children along.
bool CPaintManagerUI::ToolTipStillWanted(CControlUI* control) const {
    if (!hWnd_ || !control || !IsWindowVisible(hWnd_) || !IsWindowEnabled(hWnd_)) return false;
    for (CControlUI* c = control; c; c = c->GetParent()) {
        if (!c->IsVisible() || !c->IsEnabled()) return false;
    }
    // Another window of this program under the pointer (a popup opened there) covers the
    // control; leaving for other programs' windows is reported by WM_MOUSELEAVE.
    POINT cursor;
    if (!GetCursorPos(&cursor)) return true;
    HWND under = WindowFromPoint(cursor);
    // The window itself, its child windows and the tip do not count as a cover.
    if (!under || under == hWnd_ || under == tooltip_ || IsChild(hWnd_, under)) return true;
    // Only a window of this same thread counts as a cover; one of another thread leaves the tip
    // wanted.
    return GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId();
}

void CPaintManagerUI::ShowToolTip(CControlUI* control) {
    if (!hWnd_ || !control || control == tipHeldBackFor_ || control->GetToolTip().empty() ||
        !ToolTipStillWanted(control)) {
        return;
    }
    if (!tooltip_) {
        // The common controls are loaded with the first tooltip: loading them with the program
        // made every start some 40 ms slower under Wine.
        using InitControls = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        static const auto initControls = SystemFunction<InitControls>(L"comctl32.dll", "InitCommonControlsEx");
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
        if (!initControls || !initControls(&init)) return;
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWnd_, nullptr,
                                   GetInstance(), nullptr);
        if (!tooltip_) return;
        toolInfo_.cbSize = TTTOOLINFOW_V2_SIZE;
        toolInfo_.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
        toolInfo_.hwnd = hWnd_;
        toolInfo_.uId = reinterpret_cast<UINT_PTR>(hWnd_);
        toolInfo_.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo_));
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, kToolTipWidth);
    }
    shownToolTip_ = control->GetToolTip();
    shownToolTipWide_ = Utf8ToWide(shownToolTip_);
    toolInfo_.lpszText = shownToolTipWide_.data();
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&toolInfo_));
    POINT at;
    GetCursorPos(&at);
    SendMessageW(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4));
    SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&toolInfo_));
    toolTipControl_ = control;
    ::SetTimer(hWnd_, kToolTipWatchTimer, kToolTipWatchMs, nullptr);
}

// May be called when no tip is up: shownToolTip_ is filled only while one is shown, so a second
// call sends nothing. The window is kept for the next tip.
void CPaintManagerUI::HideToolTip() {
    if (tooltip_ && !shownToolTip_.empty()) {
        SendMessageW(tooltip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&toolInfo_));
    }
    if (toolTipControl_ && hWnd_) ::KillTimer(hWnd_, kToolTipWatchTimer);
    toolTipControl_ = nullptr;
    shownToolTip_.clear();
}

namespace {

// Filters may remove themselves while they run: they are run from a copy.
bool RunFilters(std::vector<IMessageFilterUI*> filters, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    for (IMessageFilterUI* filter : filters) {
        // Reset for each filter. The first one to set it ends the round, and lRes is left alone
        // when none does.
        bool handled = false;
        LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}

// A button that shows nothing a person could act on: no text, no tip, and no picture for the
// pointer over it or pressing it (a logo).
bool IsDecoration(CControlUI* control) {
    auto* button = static_cast<CButtonUI*>(control->GetInterface("Button"));
    return button && button->GetText().empty() && button->GetToolTip().empty() && button->GetHotImage().empty() &&
           button->GetPushedImage().empty();
}

// A control the keyboard can reach: it takes the focus, is laid out, is no decoration, and is
// not part of a list's row, which the list's own keys reach.
bool IsTabStop(CControlUI* control) {
    if (!(control->GetControlFlags() & UIFLAG_TABSTOP)) return false;
    const RECT& at = control->GetPos();
    if (at.right <= at.left || at.bottom <= at.top) return false;
    if (IsDecoration(control)) return false;
    for (CControlUI* up = control->GetParent(); up; up = up->GetParent()) {
        if (up->GetInterface("List")) return false;
    }
    return true;
}

CControlUI* CALLBACK CollectTabStop(CControlUI* control, LPVOID stops) {
    if (IsTabStop(control)) static_cast<std::vector<CControlUI*>*>(stops)->push_back(control);
    return nullptr;
}

}  // namespace

bool CPaintManagerUI::MoveFocus(bool forward) {
    if (!root_) return false;
    std::vector<CControlUI*> stops;
    root_->FindControl(CollectTabStop, &stops, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
    if (stops.empty()) return false;
    const auto at = std::find(stops.begin(), stops.end(), focus_);
    size_t next = 0;
    if (at == stops.end()) {
        next = forward ? 0 : stops.size() - 1;
    } else {
        const size_t index = static_cast<size_t>(at - stops.begin());
        next = forward ? (index + 1) % stops.size() : (index + stops.size() - 1) % stops.size();
    }
    focusCues_ = true;
    SetFocus(stops[next]);
    stops[next]->Invalidate();
    return true;
}

void CPaintManagerUI::PaintFocusCue(HDC dc, const RECT& paint) {
    if (!focusCues_ || !focus_ || !focus_->IsVisible() || focus_->GetInterface("List")) return;
    RECT frame = focus_->GetPos();
    RECT inside;
    if (!IntersectRect(&inside, &paint, &frame)) return;
    // Inside the control, so that the control's own repaint takes the frame along.
    InflateRect(&frame, -Scale(2), -Scale(2));
    skinui::ScopedDCState state(dc);
    IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
    CRenderEngine::DrawBorder(dc, frame, Scale(1), focus_->GetBorderRound(), 0xFFFFFFFF);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    return RunFilters(preFilters_, uMsg, wParam, lParam, lRes);
}

bool CPaintManagerUI::TranslateMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return false;
    bool keyboard = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    // Keys typed into a child window (a native edit box) reach the skinned window above it.
    // Only a child climbs: GetParent of a popup is its owner, and a key meant for the popup
    // (Escape) must not reach the window that opened it.
    auto containerOf = [](HWND window) -> HWND {
        return (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
    };
    // Tab in a native edit box of ours moves on as it does between the skin's controls.
    const bool tab = msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
                     GetKeyState(VK_MENU) >= 0 && (GetWindowLongPtr(msg->hwnd, GWL_STYLE) & WS_CHILD);
    for (HWND window = msg->hwnd; window; window = keyboard ? containerOf(window) : nullptr) {
        for (CPaintManagerUI* manager : skinui::AllManagers()) {
            if (tab && window != msg->hwnd && manager->hWnd_ == window && manager->MoveFocus(GetKeyState(VK_SHIFT) >= 0))
                return true;
            LRESULT result = 0;
            if (manager->hWnd_ == window &&
                manager->PreMessageHandler(msg->message, msg->wParam, msg->lParam, result)) {
                return true;
            }
        }
    }
    return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (!hWnd_) return false;
    if (RunFilters(filters_, uMsg, wParam, lParam, lRes)) return true;
    lRes = 0;
    switch (uMsg) {
        case skinui::kMsgAsyncNotify:
            DeliverQueuedNotifications();
            return true;
        case WM_ERASEBKGND:
            lRes = 1;
            return true;
        case WM_PAINT:
            PaintWindow();
            return true;
        case WM_SIZE:
            if (root_) root_->NeedUpdate();
            NeedUpdate();
            Invalidate();
            return false;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            const SIZE minimum = GetMinInfo(), maximum = GetMaxInfo();
            if (minimum.cx > 0) info->ptMinTrackSize.x = minimum.cx;
            if (minimum.cy > 0) info->ptMinTrackSize.y = minimum.cy;
            if (maximum.cx > 0) info->ptMaxTrackSize.x = maximum.cx;
            if (maximum.cy > 0) info->ptMaxTrackSize.y = maximum.cy;
            return false;
        }
        case WM_TIMER:
            if (wParam == skinui::kPaintClockTimer) {
                PaintClockTick();
                return true;
            }
            if (wParam == kToolTipWatchTimer) {
                if (!ToolTipStillWanted(toolTipControl_)) {
                    HideToolTip();
                } else if (toolTipControl_ && toolTipControl_->GetToolTip() != shownToolTip_) {
                    // The control changed its tip under the pointer (a button that changed its
                    // meaning): the tip on screen follows it.
                    if (toolTipControl_->GetToolTip().empty()) {
                        HideToolTip();
                    } else {
                        ShowToolTip(toolTipControl_);
                    }
                }
                return true;
            }
            for (const TimerInfo& timer : timers_) {
                if (timer.windowTimer == wParam) {
                    SendEvent(timer.control, UIEVENT_TIMER, lastMouse_, timer.id, lParam);
                    return true;
                }
            }
            return false;
        case WM_MOUSEMOVE: {
            if (!mouseTracking_) {
                TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_HOVER, hWnd_, HOVER_DEFAULT};
                TrackMouseEvent(&track);
                mouseTracking_ = true;
            }
            POINT pt = PointOf(lParam);
            lastMouse_ = pt;
            UpdateHot(pt);
            if (pushed_) {
                SendEvent(pushed_, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
            } else if (hot_) {
                SendEvent(hot_, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
            }
            return true;
        }
        case WM_MOUSEHOVER: {
            // Hover fires once per tracking; the next move arms it again.
            mouseTracking_ = false;
            POINT pt = PointOf(lParam);
            CControlUI* control = FindControl(pt);
            if (control) {
                SendEvent(control, UIEVENT_MOUSEHOVER, pt, wParam, lParam);
                if (control == FindControl(pt)) ShowToolTip(control);
            }
            return true;
        }
        case WM_MOUSELEAVE: {
            mouseTracking_ = false;
            HideToolTip();
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hWnd_, &pt);
            // Leaving for a child window or while a button is held is no leave.
            if (!pushed_) {
                CControlUI* old = hot_;
                hot_ = nullptr;
                tipHeldBackFor_ = nullptr;
                SendEvent(old, UIEVENT_MOUSELEAVE, pt);
            }
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (::GetFocus() != hWnd_) ::SetFocus(hWnd_);
            POINT pt = PointOf(lParam);
            lastMouse_ = pt;
            HideToolTip();
            CControlUI* control = FindControl(pt);
            if (!control) return false;
            tipHeldBackFor_ = control;
            pushed_ = control;
            SetCapture();
            SendEvent(control, uMsg == WM_LBUTTONDBLCLK ? UIEVENT_DBLCLICK : UIEVENT_BUTTONDOWN, pt, wParam, lParam);
            return true;
        }
        case WM_LBUTTONUP: {
            POINT pt = PointOf(lParam);
            lastMouse_ = pt;
            CControlUI* control = std::exchange(pushed_, nullptr);
            ReleaseCapture();
            if (!control) return false;
            SendEvent(control, UIEVENT_BUTTONUP, pt, wParam, lParam);
            UpdateHot(pt);
            return true;
        }
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            // Someone else took the mouse while a button was held: the press is cancelled.
            if (captured_ && reinterpret_cast<HWND>(lParam) != hWnd_) {
                captured_ = false;
                CControlUI* control = std::exchange(pushed_, nullptr);
                SendEvent(control, UIEVENT_BUTTONUP, POINT{-32000, -32000});
            }
            return false;
        case WM_RBUTTONDOWN: {
            POINT pt = PointOf(lParam);
            lastMouse_ = pt;
            SendEvent(FindControl(pt), UIEVENT_RBUTTONDOWN, pt, wParam, lParam);
            return false;
        }
        case WM_CONTEXTMENU: {
            // From the keyboard (the menu key, Shift+F10) there is no point: the menu is the
            // focused control's.
            if (lParam == -1) {
                SendEvent(focus_, UIEVENT_CONTEXTMENU, POINT{-1, -1}, wParam, lParam);
                return false;
            }
            POINT pt = PointOf(lParam);
            ScreenToClient(hWnd_, &pt);
            SendEvent(FindControl(pt), UIEVENT_CONTEXTMENU, pt, wParam, lParam);
            return false;
        }
        case WM_MOUSEWHEEL: {
            POINT pt = PointOf(lParam);
            ScreenToClient(hWnd_, &pt);
            CControlUI* control = FindControl(pt);
            if (!control) return false;
            SendEvent(control, UIEVENT_SCROLLWHEEL, pt, wParam, lParam);
            return true;
        }
        case WM_SETCURSOR: {
            if (LOWORD(lParam) != HTCLIENT) return false;
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hWnd_, &pt);
            CControlUI* control = FindControl(pt);
            if (!control) return false;
            SendEvent(control, UIEVENT_SETCURSOR, pt, wParam, lParam);
            lRes = TRUE;
            return true;
        }
        case WM_KEYDOWN:
        case WM_CHAR:
            if (wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
                if (uMsg == WM_KEYDOWN) MoveFocus(GetKeyState(VK_SHIFT) >= 0);
                return true;
            }
            if (!focus_) return false;
            SendEvent(focus_, uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : UIEVENT_CHAR, lastMouse_, wParam, lParam);
            return false;
        case WM_ACTIVATE:
            // Another window (a popup of ours) takes over: no tip of this one stays above it.
            if (LOWORD(wParam) == WA_INACTIVE) HideToolTip();
            return false;
        case WM_KILLFOCUS:
        case WM_ENABLE:
            HideToolTip();
            return false;
        case WM_CLOSE:
            HideToolTip();
            if (hot_) SendEvent(std::exchange(hot_, nullptr), UIEVENT_MOUSELEAVE, lastMouse_);
            return false;
        default:
            return false;
    }
}
