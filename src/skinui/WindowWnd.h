// A window object bound to one native window: class registration, creation, the modal
// loop, and message dispatch to the virtual HandleMessage. The object is bound to its
// window on WM_NCCREATE and unbound on WM_NCDESTROY, after which OnFinalMessage runs.
#pragma once
#include <windows.h>

#include "UniqueHandle.h"

namespace skinui {
// The dots per inch of the monitor a window is on (of the screen when the system cannot tell
// per monitor, or for no window); 96 is 100 %.
int WindowDpi(HWND window);
// The same for a monitor.
int MonitorDpi(HMONITOR monitor);
}  // namespace skinui

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return hWnd_; }
    operator HWND() const { return hWnd_; }

    bool RegisterWindowClass();
    bool RegisterSuperclass();

    // Returns the window, or null when the window could not be created (for a skinned
    // window: when its skin could not be built).
    // Class names and window names are UTF-8.
    HWND Create(HWND hwndParent, const char* pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, const char* pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Shows the window and runs a message loop until it is destroyed or a quit message
    // arrives; returns the code passed to Close (or carried by the quit message). The
    // owner is disabled meanwhile.
    UINT ShowModal();
    // Posts WM_CLOSE; nRet becomes ShowModal's result.
    void Close(UINT nRet = IDOK);
    void CenterWindow();
    void SetIcon(UINT nRes);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual const char* GetWindowClassName() const = 0;
    virtual const char* GetSuperClassName() const;
    virtual UINT GetClassStyle() const;
    // The icon resource the window class carries; 0 (the default) for none. A window of the
    // class shows it from its creation on: under Wine that costs far less than setting it
    // afterwards, which rebuilds the icons of the window's X window twice.
    virtual UINT GetClassIcon() const;

    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);

    static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK __ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND hWnd_ = nullptr;
    WNDPROC oldWndProc_ = ::DefWindowProcW;

private:
    static LRESULT Dispatch(CWindowWnd* window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    UINT modalResult_ = 0;
    // A window does not destroy the icons it is given; these live as long as this object.
    UniqueIcon bigIcon_, smallIcon_;
};
