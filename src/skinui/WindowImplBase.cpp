// Creation from the skin, the borderless frame and the default key and caption-button
// behaviour of skinned top-level windows.
#include "WindowImplBase.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "ControlUI.h"
#include "DialogBuilder.h"
#include "SkinResources.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

// The origin of the archive now loaded, so that a window asking for another one gets it.
std::string& LoadedArchive() {
    static std::string origin;
    return origin;
}

std::string ArchiveKey(HINSTANCE module, LPCWSTR id) {
    std::string key = std::to_string(reinterpret_cast<UINT_PTR>(module)) + ":";
    if (IS_INTRESOURCE(id)) return key + "#" + std::to_string(reinterpret_cast<UINT_PTR>(id));
    return key + (id ? WideToUtf8(id) : std::string());
}

}  // namespace

bool WindowImplBase::BuildSkin() {
    if (CPaintManagerUI::GetResourcePath().empty()) {
        CPaintManagerUI::SetResourcePath((CPaintManagerUI::GetInstancePath() + GetSkinFolder()).c_str());
    }
    std::string error;
    switch (GetResourceType()) {
        case UILIB_ZIP: {
            std::string key = "file:" + GetZIPFileName();
            if (!CPaintManagerUI::IsCachedResourceZip() || LoadedArchive() != key) {
                LoadedArchive().clear();
                if (!skinui::SkinResources::SetZipFromFile(GetZIPFileName(), &error)) {
                    skinError_ = error;
                    return false;
                }
                LoadedArchive() = key;
            }
            break;
        }
        case UILIB_RESOURCE:
        case UILIB_ZIPRESOURCE: {
            HINSTANCE module = CPaintManagerUI::GetInstance();
            std::string key = ArchiveKey(module, GetResourceID());
            if (!CPaintManagerUI::IsCachedResourceZip() || LoadedArchive() != key) {
                LoadedArchive().clear();
                if (!skinui::SkinResources::SetZipFromResource(module, GetResourceID(), L"ZIPRES", &error)) {
                    skinError_ = error;
                    return false;
                }
                LoadedArchive() = key;
            }
            break;
        }
        case UILIB_FILE:
            break;
    }
    CDialogBuilder builder;
    std::string file = GetSkinFile();
    CControlUI* root = builder.Create(file.c_str(), this, &paintManager_);
    if (!root) {
        skinError_ = builder.GetLastErrorMessage();
        return false;
    }
    paintManager_.AttachDialog(root);
    return true;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& bHandled) {
    LONG_PTR style = GetWindowLongPtrW(hWnd_, GWL_STYLE);
    SetWindowLongPtrW(hWnd_, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetWindowPos(hWnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    paintManager_.Init(hWnd_);
    paintManager_.AddPreMessageFilter(this);
    skinError_.clear();
    if (!BuildSkin()) {
        // Creation fails: CreateWindowEx returns null and the caller reads GetSkinError.
        paintManager_.RemovePreMessageFilter(this);
        bHandled = true;
        return -1;
    }
    paintManager_.AddNotifier(this);
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    if (IsIconic(hWnd_)) {
        bHandled = false;
        return 0;
    }
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT SizingEdgeAt(POINT pt, const RECT& client, const RECT& box) {
    if (!PtInRect(&client, pt)) return HTNOWHERE;
    // A corner reaches twice the margin's width along both edges, so that it is no
    // one-pixel target.
    const LONG cornerX = std::max(box.left, box.right) * 2, cornerY = std::max(box.top, box.bottom) * 2;
    const bool top = pt.y < client.top + box.top, bottom = pt.y >= client.bottom - box.bottom;
    const bool left = pt.x < client.left + box.left, right = pt.x >= client.right - box.right;
    const bool nearLeft = pt.x < client.left + cornerX, nearRight = pt.x >= client.right - cornerX;
    const bool nearTop = pt.y < client.top + cornerY, nearBottom = pt.y >= client.bottom - cornerY;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    return HTNOWHERE;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hWnd_, &pt);
    RECT client;
    GetClientRect(hWnd_, &client);
    if (!IsZoomed(hWnd_)) {
        const LRESULT edge = SizingEdgeAt(pt, client, paintManager_.GetSizeBox());
        if (edge != HTNOWHERE) return edge;
    }
    return CaptionHitTest(pt, client);
}

LRESULT WindowImplBase::OnDpiChanged(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    paintManager_.SetDpi(LOWORD(wParam));
    if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
        SetWindowPos(hWnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

LRESULT WindowImplBase::CaptionHitTest(POINT pt, const RECT& client) {
    const RECT caption = paintManager_.GetCaptionRect();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        CControlUI* control = paintManager_.FindControl(pt);
        if (control && std::strcmp(control->GetClass(), "ButtonUI") != 0 &&
            std::strcmp(control->GetClass(), "OptionUI") != 0 && std::strcmp(control->GetClass(), "TextUI") != 0) {
            return HTCAPTION;
        }
    }
    return HTCLIENT;
}

void FitMaximisedToWorkArea(const RECT& monitor, const RECT& work, MINMAXINFO& info) {
    // The position is relative to the monitor, the size is the work area's own: with the
    // taskbar on the left or at the top the window must not reach past the monitor's edge.
    info.ptMaxPosition.x = work.left - monitor.left;
    info.ptMaxPosition.y = work.top - monitor.top;
    info.ptMaxSize.x = work.right - work.left;
    info.ptMaxSize.y = work.bottom - work.top;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    MONITORINFO monitor = {sizeof(monitor)};
    GetMonitorInfo(MonitorFromWindow(hWnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    FitMaximisedToWorkArea(monitor.rcMonitor, monitor.rcWork, *reinterpret_cast<MINMAXINFO*>(lParam));
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& bHandled) {
    SIZE round = paintManager_.GetRoundCorner();
    if (!IsIconic(hWnd_) && (round.cx != 0 || round.cy != 0)) {
        RECT window;
        GetWindowRect(hWnd_, &window);
        OffsetRect(&window, -window.left, -window.top);
        GiveWindowRegion(hWnd_,
                         UniqueRegion(CreateRoundRectRgn(window.left, window.top, window.right + 1, window.bottom + 1,
                                                         round.cx, round.cy)),
                         TRUE);
    }
    bHandled = false;
    return 0;
}

void WindowImplBase::SyncMaximizeButtons() {
    bool zoomed = IsZoomed(hWnd_) != FALSE;
    if (CControlUI* maximize = paintManager_.FindControl(std::string("maxbtn"))) maximize->SetVisible(!zoomed);
    if (CControlUI* restore = paintManager_.FindControl(std::string("restorebtn"))) restore->SetVisible(zoomed);
}

void WindowImplBase::Maximise() {
    if (IsZoomed(hWnd_)) return;
    // A minimised window is shown again first, so that its rectangle is the one to go back to.
    if (IsIconic(hWnd_)) ::ShowWindow(hWnd_, SW_RESTORE);
    GetWindowRect(hWnd_, &normalRect_);
    MONITORINFO monitor = {sizeof monitor};
    if (!GetMonitorInfoW(MonitorFromWindow(hWnd_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    // Sized first, while the window is not maximised yet: a maximised window's size is the
    // window manager's business, so under Wine without one the size would never reach the
    // screen. Then the state, which a window manager present agrees with.
    SetWindowPos(hWnd_, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowLongPtrW(hWnd_, GWL_STYLE, GetWindowLongPtrW(hWnd_, GWL_STYLE) | WS_MAXIMIZE);
    SetWindowPos(hWnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SyncMaximizeButtons();
}

void WindowImplBase::Restore() {
    if (!IsZoomed(hWnd_)) return;
    // The state goes first, so that a window manager lets go of the size before it is set.
    SetWindowLongPtrW(hWnd_, GWL_STYLE, GetWindowLongPtrW(hWnd_, GWL_STYLE) & ~WS_MAXIMIZE);
    SetWindowPos(hWnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (!IsRectEmpty(&normalRect_)) {
        SetWindowPos(hWnd_, nullptr, normalRect_.left, normalRect_.top, normalRect_.right - normalRect_.left,
                     normalRect_.bottom - normalRect_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SyncMaximizeButtons();
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
    const WPARAM command = wParam & 0xFFF0;
    if (command == SC_CLOSE) {
        ::SendMessage(hWnd_, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == SC_MAXIMIZE) {
        Maximise();
        return 0;
    }
    if (command == SC_RESTORE && IsZoomed(hWnd_) && !IsIconic(hWnd_)) {
        Restore();
        return 0;
    }
    BOOL zoomed = IsZoomed(hWnd_);
    LRESULT result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    if (IsWindow(hWnd_) && IsZoomed(hWnd_) != zoomed) SyncMaximizeButtons();
    return result;
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam, bool& bHandled) {
    if (wParam == VK_RETURN) return FALSE;
    if (wParam == VK_ESCAPE) {
        Close();
        return TRUE;
    }
    bHandled = false;
    return FALSE;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    return ResponseDefaultKeyEvent(wParam, bHandled);
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    if (uMsg != WM_KEYDOWN) return 0;
    bHandled = true;
    return ResponseDefaultKeyEvent(wParam, bHandled);
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    using Hook = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, bool&);
    Hook hook = nullptr;
    switch (uMsg) {
        case WM_CREATE:
            hook = &WindowImplBase::OnCreate;
            break;
        case WM_CLOSE:
            hook = &WindowImplBase::OnClose;
            break;
        case WM_DESTROY:
            hook = &WindowImplBase::OnDestroy;
            break;
        case WM_NCACTIVATE:
            hook = &WindowImplBase::OnNcActivate;
            break;
        case WM_NCCALCSIZE:
            hook = &WindowImplBase::OnNcCalcSize;
            break;
        case WM_NCPAINT:
            hook = &WindowImplBase::OnNcPaint;
            break;
        case WM_NCHITTEST:
            hook = &WindowImplBase::OnNcHitTest;
            break;
        case WM_GETMINMAXINFO:
            hook = &WindowImplBase::OnGetMinMaxInfo;
            break;
        case WM_SIZE:
            hook = &WindowImplBase::OnSize;
            break;
        case WM_SYSCOMMAND:
            hook = &WindowImplBase::OnSysCommand;
            break;
        case WM_DPICHANGED:
            hook = &WindowImplBase::OnDpiChanged;
            break;
        case WM_KEYDOWN:
            hook = &WindowImplBase::OnKeyDown;
            break;
        case WM_MOUSEWHEEL:
            hook = &WindowImplBase::OnMouseWheel;
            break;
        case WM_KILLFOCUS:
            hook = &WindowImplBase::OnKillFocus;
            break;
        case WM_SETFOCUS:
            hook = &WindowImplBase::OnSetFocus;
            break;
        default:
            break;
    }
    bool handled = true;
    LRESULT result = 0;
    if (hook) {
        result = (this->*hook)(uMsg, wParam, lParam, handled);
        if (handled) return result;
    }
    handled = true;
    result = HandleCustomMessage(uMsg, wParam, lParam, handled);
    if (handled) return result;
    if (paintManager_.MessageHandler(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnFinalMessage(HWND) {
    paintManager_.RemovePreMessageFilter(this);
    paintManager_.RemoveNotifier(this);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    if (msg.sType == "click") OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    if (name == "closebtn") {
        Close();
    } else if (name == "minbtn") {
        ::SendMessage(hWnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == "maxbtn") {
        ::SendMessage(hWnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == "restorebtn") {
        ::SendMessage(hWnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

CControlUI* WindowImplBase::CreateControl(const char*) { return nullptr; }
