// Window class registration and the one static window procedure. No exception may leave a
// window procedure: one that reaches it is a bug, and the process ends there (so that the
// crash handlers can record it) rather than unwinding through the system.
#include "WindowWnd.h"

#include "UniqueHandle.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "PaintManagerUI.h"
#include "SystemLibrary.h"
#include "Utf8.h"

namespace {

// How deep ShowModal loops are nested: a quit message ends the innermost loop and is
// passed on to the next one.
int g_modalDepth = 0;

// The property that binds a superclassed control's window to its object (its class's own
// procedure may use the window's user data).
const wchar_t kWindowProp[] = L"WndX";

}  // namespace

namespace skinui {

namespace {

int ScreenDpi() {
    const WindowDC screen(nullptr);
    const int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 96;
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto forWindow = SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
    if (window && forWindow) {
        const UINT dpi = forWindow(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return window ? MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)) : ScreenDpi();
}

int MonitorDpi(HMONITOR monitor) {
    // MDT_EFFECTIVE_DPI is 0.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto forMonitor = SystemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (monitor && forMonitor && SUCCEEDED(forMonitor(monitor, 0, &x, &y)) && x > 0) return static_cast<int>(x);
    return ScreenDpi();
}

}  // namespace skinui

const char* CWindowWnd::GetSuperClassName() const { return nullptr; }

UINT CWindowWnd::GetClassStyle() const { return 0; }

UINT CWindowWnd::GetClassIcon() const { return 0; }

namespace {

// One size (a system metric such as SM_CXICON) of an icon resource of the program.
HICON LoadIconResource(UINT resource, int metric, UINT flags) {
    if (resource == 0) return nullptr;
    const int size = GetSystemMetrics(metric);
    return static_cast<HICON>(
        LoadImageW(CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, flags));
}

// The system keeps shared icons for the life of the module and hands out the same handle for
// the same resource and size, so they are never destroyed and can be compared.
HICON LoadSharedIcon(UINT resource, int metric) { return LoadIconResource(resource, metric, LR_SHARED); }

}  // namespace

bool CWindowWnd::RegisterWindowClass() {
    const std::wstring className = Utf8ToWide(GetWindowClassName());
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = GetClassStyle();
    wc.lpfnWndProc = CWindowWnd::__WndProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hIcon = LoadSharedIcon(GetClassIcon(), SM_CXICON);
    wc.hIconSm = LoadSharedIcon(GetClassIcon(), SM_CXSMICON);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = className.c_str();
    ATOM atom = RegisterClassExW(&wc);
    return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass() {
    const std::wstring superName = Utf8ToWide(GetSuperClassName());
    const std::wstring className = Utf8ToWide(GetWindowClassName());
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(nullptr, superName.c_str(), &wc) &&
        !GetClassInfoExW(CPaintManagerUI::GetInstance(), superName.c_str(), &wc)) {
        return false;
    }
    oldWndProc_ = wc.lpfnWndProc;
    wc.lpfnWndProc = CWindowWnd::__ControlProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.lpszClassName = className.c_str();
    ATOM atom = RegisterClassExW(&wc);
    return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, const char* pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                        HMENU hMenu) {
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                  hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, const char* pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU hMenu) {
    if (GetSuperClassName() != nullptr && !RegisterSuperclass()) return nullptr;
    if (GetSuperClassName() == nullptr && !RegisterWindowClass()) return nullptr;
    hWnd_ = CreateWindowExW(dwExStyle, Utf8ToWide(GetWindowClassName()).c_str(),
                            Utf8ToWide(pstrName ? pstrName : "").c_str(), dwStyle, x, y, cx, cy, hwndParent, hMenu,
                            CPaintManagerUI::GetInstance(), this);
    return hWnd_;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
    if (!IsWindow(hWnd_)) return;
    ::ShowWindow(hWnd_, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
    if (!IsWindow(hWnd_)) return 0;
    HWND owner = GetWindow(hWnd_, GW_OWNER);
    ::ShowWindow(hWnd_, SW_SHOWNORMAL);
    if (owner) EnableWindow(owner, FALSE);
    modalResult_ = 0;
    ++g_modalDepth;
    MSG msg = {};
    bool quit = false;
    while (IsWindow(hWnd_)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            quit = got == 0;
            break;
        }
        if (msg.message == WM_CLOSE && msg.hwnd == hWnd_) {
            modalResult_ = static_cast<UINT>(msg.wParam);
            if (owner) EnableWindow(owner, TRUE);
        }
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    --g_modalDepth;
    if (owner) {
        EnableWindow(owner, TRUE);
        ::SetFocus(owner);
    }
    if (quit) {
        if (g_modalDepth > 0) PostQuitMessage(static_cast<int>(msg.wParam));
        return static_cast<UINT>(msg.wParam);
    }
    return modalResult_;
}

void CWindowWnd::Close(UINT nRet) {
    if (IsWindow(hWnd_)) ::PostMessageW(hWnd_, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow() {
    if (!IsWindow(hWnd_)) return;
    RECT window;
    GetWindowRect(hWnd_, &window);
    HWND reference = GetWindow(hWnd_, GW_OWNER);
    if (!reference || (GetWindowLongPtrW(hWnd_, GWL_STYLE) & WS_CHILD)) reference = GetParent(hWnd_);
    MONITORINFO monitor = {sizeof(monitor)};
    GetMonitorInfo(MonitorFromWindow(reference ? reference : hWnd_, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT area = monitor.rcWork;
    if (reference && IsWindowVisible(reference) && !IsIconic(reference)) GetWindowRect(reference, &area);
    int width = window.right - window.left, height = window.bottom - window.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // Never off the work area.
    x = std::max<int>(monitor.rcWork.left, std::min<int>(x, monitor.rcWork.right - width));
    y = std::max<int>(monitor.rcWork.top, std::min<int>(y, monitor.rcWork.bottom - height));
    SetWindowPos(hWnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes) {
    // A window whose class carries these icons, and that was given no others, shows them.
    const bool classIcons =
        reinterpret_cast<HICON>(GetClassLongPtrW(hWnd_, GCLP_HICON)) == LoadSharedIcon(nRes, SM_CXICON) &&
        reinterpret_cast<HICON>(GetClassLongPtrW(hWnd_, GCLP_HICONSM)) == LoadSharedIcon(nRes, SM_CXSMICON);
    if (classIcons && !bigIcon_ && !smallIcon_) return;
    // Icons of the window's own, destroyed once it shows others.
    UniqueIcon bigIcon(LoadIconResource(nRes, SM_CXICON, LR_DEFAULTCOLOR));
    UniqueIcon smallIcon(LoadIconResource(nRes, SM_CXSMICON, LR_DEFAULTCOLOR));
    if (bigIcon) ::SendMessageW(hWnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.Get()));
    if (smallIcon) ::SendMessageW(hWnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.Get()));
    // The window now shows the new ones, so the ones it had may go.
    if (bigIcon) bigIcon_ = std::move(bigIcon);
    if (smallIcon) smallIcon_ = std::move(smallIcon);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(hWnd_, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(hWnd_, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(oldWndProc_, hWnd_, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CWindowWnd::Dispatch(CWindowWnd* window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    try {
        if (uMsg == WM_NCDESTROY && window) {
            LRESULT result = CallWindowProcW(window->oldWndProc_, hWnd, uMsg, wParam, lParam);
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            window->hWnd_ = nullptr;
            window->OnFinalMessage(hWnd);
            return result;
        }
        if (window) return window->HandleMessage(uMsg, wParam, lParam);
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    } catch (...) {
        std::terminate();
    }
}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* window = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        window = static_cast<CWindowWnd*>(create->lpCreateParams);
        window->hWnd_ = hWnd;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    } else {
        window = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    return Dispatch(window, hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* window = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        window = static_cast<CWindowWnd*>(create->lpCreateParams);
        window->hWnd_ = hWnd;
        SetPropW(hWnd, kWindowProp, window);
    } else {
        window = static_cast<CWindowWnd*>(GetPropW(hWnd, kWindowProp));
        if (uMsg == WM_NCDESTROY) RemovePropW(hWnd, kWindowProp);
    }
    return Dispatch(window, hWnd, uMsg, wParam, lParam);
}
