// The base of the program's main window: builds the skin from the archive in the program,
// draws its own frame (no system caption, rounded corners, caption dragging, maximising to
// the work area), owns the tray icon and its balloons, and puts the texts other threads send
// on the window. The derived window binds its controls and overrides the hooks below.
#pragma once
#include <windows.h>

#include <string>

#include "TrayIcon.h"
#include "UIlib.h"

class CAppBaseMainWnd : public WindowImplBase {
public:
    // Starts the "delete" task when the command line asks for one.
    CAppBaseMainWnd();
    ~CAppBaseMainWnd() override;

    // Looks up the controls and fills the framework's control fields.
    virtual void BindControls() = 0;
    // Called during creation when language files were found.
    virtual void BuildLanguageMenu() = 0;
    // A right click on the tray icon.
    virtual void ShowTrayMenu() {}
    // The update check found the program up to date.
    virtual void OnUpdateCheckDone(bool manual) {}
    // Notices and message boxes by kind (0 warning, 1 question, 2 up to date, 3 server
    // unreachable); returns the button pressed, or 0 when no box is shown.
    virtual int ShowMessage(const char* text, int kind);
    // Sends UM_SET_TITLE with the text; null does nothing.
    virtual void SetTitleText(const char* text);
    // The update check as the user's request.
    virtual void CheckForUpdate();
    virtual void OpenAboutPage();
    virtual void OpenHomePage();
    virtual void OpenMailPage();

    bool AddTrayIcon();
    bool ShowTrayBalloon(const std::string& text);
    bool RemoveTrayIcon();
    bool SetTrayTip(const std::string& tip) { return tray_.SetTip(tip); }
    const TrayIcon& GetTrayIcon() const { return tray_; }
    // True once the deferred work (see StartDeferredWork) has been started.
    bool DeferredWorkStarted() const { return deferredWorkStarted_; }
    // Formats like printf and sends the text as the status line (UM_SET_STATUS, wParam 1).
    void SetStatusFormatted(const char* format, ...);

protected:
    const char* GetWindowClassName() const override { return "ColorSkinWindow"; }
    std::string GetSkinFolder() override { return ".\\skin\\"; }
    std::string GetSkinFile() override { return "main.xml"; }
    UILIB_RESOURCETYPE GetResourceType() const override { return UILIB_ZIPRESOURCE; }

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // Status text, automatic update check, tray icon, restore message; then the deferred work
    // waits for the first paint.
    virtual void RunStartupTasks();
    // Work of the derived window that need not hold up its first paint. Runs once, from the
    // window's message loop.
    virtual void StartDeferredWork() {}

    HICON trayIcon_ = nullptr;  // a shared resource icon: not destroyed
    CControlUI* titleLabel_ = nullptr;
    CControlUI* updateHint_ = nullptr;
    CControlUI* statusLabel_ = nullptr;
    CControlUI* adLabel_ = nullptr;

private:
    LRESULT OnFrameworkMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled);
    void OnTrayNotify(LPARAM mouseMessage);
    void OnSetAd(const char* caption, const char* image);
    void RotateAd();
    void RestoreWindow();

    TrayIcon tray_;
    bool deferredWorkStarted_ = false;
};
