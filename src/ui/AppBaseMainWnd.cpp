// The main window's framework; see AppBaseMainWnd.h.
#include "AppBaseMainWnd.h"

#include <cstdarg>
#include <cstdio>

#include "AdFeed.h"
#include "AddressCheck.h"
#include "AppConfig.h"
#include "AppInfo.h"
#include "DeleteCommand.h"
#include "LangMgr.h"
#include "Log.h"
#include "MainWindowLink.h"
#include "MessageBoxText.h"
#include "OpenUrl.h"
#include "TextChars.h"
#include "UpdateCheck.h"
#include "UpdateCheckLauncher.h"
#include "WindowMessages.h"
#include "WindowTimers.h"

namespace {

constexpr char kCheckingText[] = "正在检查是否有最新版本...";
constexpr char kUpToDateText[] = "当前版本是最新版!";
constexpr char kServerUnreachableText[] = "服务器连接不上，无法获取最新版本信息。请检查当前网络!";
constexpr char kUpdateHintText[] = "有更新版本，点击查看";

// Messages may carry a null text, and a std::string, as OnSetAd builds, must not be made from a
// null pointer.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// This list and the switch in OnFrameworkMessage must agree. A message missing here never gets to
// that switch; one listed only here falls into its default case and goes on to the base class.
bool IsFrameworkMessage(UINT message) {
    switch (message) {
        case UM_TRAY_NOTIFY:
        case UM_SET_AD:
        case UM_SHOW_MESSAGE:
        case UM_SET_STATUS:
        case UM_SET_TITLE:
        case UM_RESTORE_WINDOW:
        case UM_UPDATE_AVAILABLE:
        case kShowBalloonMessage:
        case kUpdateCheckDoneMessage:
        case WM_DROPFILES:
            return true;
        default:
            return false;
    }
}

}  // namespace

CAppBaseMainWnd::CAppBaseMainWnd() {
    if (auto path = DeleteArgument(GetCommandLineW())) StartDeleteTask(*path);
}

CAppBaseMainWnd::~CAppBaseMainWnd() {
    // The comparison leaves another window's registration alone, and the null test skips the call
    // when both handles are null.
    if (GetMainWindowHandle() == hWnd_ && hWnd_) SetMainWindowHandle(nullptr);
}

LRESULT CAppBaseMainWnd::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    const LRESULT built = WindowImplBase::OnCreate(uMsg, wParam, lParam, bHandled);
    // A base class failure is passed on before the handle is published, so other threads are not
    // given a window whose creation failed.
    if (built != 0) return built;
    // From here on the background threads reach this window.
    SetMainWindowHandle(hWnd_);
    BindControls();
    if (LanguageCount() > 0) BuildLanguageMenu();
    bHandled = true;
    return 0;
}

LRESULT CAppBaseMainWnd::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
    if (GetMainWindowHandle() == hWnd_) SetMainWindowHandle(nullptr);
    // The icon goes with the window on every way out; the shell would otherwise keep it as a
    // ghost until the pointer passes over it.
    RemoveTrayIcon();
    PostQuitMessage(0);
    bHandled = false;
    return 0;
}

LRESULT CAppBaseMainWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // Windows uses the low four bits of a system command itself, so 0xF063 must still match
    // SC_CLOSE, 0xF060. The quit message ends the message loop without this handler destroying the
    // window, which is why the tray icon is removed here and not left to OnDestroy.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        RemoveTrayIcon();
        PostQuitMessage(0);
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT CAppBaseMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = 0;
    if (IsFrameworkMessage(uMsg)) {
        result = OnFrameworkMessage(uMsg, wParam, lParam, handled);
    } else if (uMsg == WM_TIMER && wParam == kAdRotationTimer) {
        RotateAd();
        handled = true;
    } else if (uMsg == WM_TIMER && wParam == kDeferredWorkTimer) {
        KillTimer(hWnd_, kDeferredWorkTimer);  // set once, so this comes once
        deferredWorkStarted_ = true;
        StartDeferredWork();
        handled = true;
    }
    return handled ? result : WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// The pointers in wParam and lParam are read during the call and belong to the sender, so texts
// must be sent, not posted, unless they outlive the handling. For UM_TRAY_NOTIFY lParam is a mouse
// message, and the cast below goes unused. The labels are tested for null because they stay null
// until BindControls sets them.
LRESULT CAppBaseMainWnd::OnFrameworkMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = true;
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (uMsg) {
        case UM_TRAY_NOTIFY:
            OnTrayNotify(lParam);
            return 0;
        case UM_SET_AD:
            OnSetAd(reinterpret_cast<const char*>(wParam), text);
            return 0;
        case UM_SHOW_MESSAGE:
            // The button pressed becomes the message result, so a thread that sent the question
            // gets the answer from its SendMessage call.
            return ShowMessage(text, static_cast<int>(wParam));
        case UM_SET_STATUS:
            if (statusLabel_) statusLabel_->SetText(TextOrEmpty(text));
            return 0;
        case UM_SET_TITLE:
            if (titleLabel_) titleLabel_->SetText(TextOrEmpty(text));
            return 0;
        case UM_RESTORE_WINDOW:
            RestoreWindow();
            return 0;
        case UM_UPDATE_AVAILABLE:
            if (updateHint_) {
                updateHint_->SetVisible(true);
                updateHint_->SetToolTip(kUpdateHintText);
            }
            return 0;
        case kShowBalloonMessage:
            ShowTrayBalloon(TextOrEmpty(text));
            return 0;
        case kUpdateCheckDoneMessage:
            OnUpdateCheckDone(wParam != 0);
            return 0;
        case WM_DROPFILES:
            // The main window takes dropped files before this point; a drop that gets here is ignored.
            return 0;
        default:
            handled = false;
            return 0;
    }
}

void CAppBaseMainWnd::OnTrayNotify(LPARAM mouseMessage) {
    switch (mouseMessage) {
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            ::ShowWindow(hWnd_, SW_SHOWNORMAL);
            SetForegroundWindow(hWnd_);
            break;
        case WM_RBUTTONUP:
            ShowTrayMenu();
            break;
        default:
            break;
    }
}

void CAppBaseMainWnd::OnSetAd(const char* caption, const char* image) {
    if (adLabel_) {
        // The picture comes from the maker's server: only a picture of the skin is taken.
        if (image && IsBareImageName(image)) adLabel_->SetBkImage(image);
        const std::string text = TextOrEmpty(caption);
        const size_t bar = FirstCharIndex(text, '|');
        adLabel_->SetText(bar == std::string::npos ? text : text.substr(0, bar));
        adLabel_->SetToolTip(bar == std::string::npos ? text : text.substr(bar + 1));
    }
    if (AdRotationWanted(GetAppInfo())) SetTimer(hWnd_, kAdRotationTimer, kAdRotationMs, nullptr);
}

void CAppBaseMainWnd::RotateAd() {
    if (!adLabel_) return;
    // When no next ad comes back, the present one stays. Without a label the rotation is not
    // advanced at all.
    if (auto ad = AdvanceAdRotation(GetAppInfo())) {
        adLabel_->SetText(ad->caption);
        adLabel_->SetToolTip(ad->caption);
    }
}

void CAppBaseMainWnd::RestoreWindow() {
    // Shown first, then restored by the window's own restore, which puts a maximised window
    // back where it was before it was maximised.
    if (IsIconic(hWnd_)) {
        ::ShowWindow(hWnd_, SW_RESTORE);
    } else if (!IsWindowVisible(hWnd_)) {
        ::ShowWindow(hWnd_, SW_SHOW);
    }
    ::SendMessage(hWnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
    BringWindowToTop(hWnd_);
}

int CAppBaseMainWnd::ShowMessage(const char* text, int kind) {
    const char* caption = GetAppInfo().displayName.c_str();
    switch (kind) {
        case kMessageWarning:
            ::SendMessage(hWnd_, UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(TextOrEmpty(text)));
            ShowTrayBalloon(TextOrEmpty(text));
            return MessageBoxText(hWnd_, TextOrEmpty(text), caption, MB_OK | MB_ICONWARNING);
        case kMessageQuestion:
            return MessageBoxText(hWnd_, TextOrEmpty(text), caption, MB_YESNO | MB_ICONINFORMATION);
        case kMessageUpToDate:
            ::SendMessage(hWnd_, UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(kUpToDateText));
            ShowTrayBalloon(kUpToDateText);
            return MessageBoxText(hWnd_, kUpToDateText, caption, MB_OK);
        case kMessageServerUnreachable:
            // Being offline is nothing the person must act on: the status line and the log say
            // it, no balloon interrupts every start.
            ::SendMessage(hWnd_, UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(kServerUnreachableText));
            WriteLog(kServerUnreachableText);
            return 0;
        default:
            return 0;
    }
}

void CAppBaseMainWnd::SetTitleText(const char* text) {
    if (text) ::SendMessage(hWnd_, UM_SET_TITLE, 0, reinterpret_cast<LPARAM>(text));
}

void CAppBaseMainWnd::SetStatusFormatted(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // Output is cut to 1023 bytes plus the terminating null. The stack buffer may be passed on
    // because SendMessage returns only after the text was handled.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ::SendMessage(hWnd_, UM_SET_STATUS, 1, reinterpret_cast<LPARAM>(text));
}

void CAppBaseMainWnd::CheckForUpdate() { LaunchUpdateCheck(true); }

// The page addresses come from the maker's server: only web and mail addresses are opened,
// never a local program or file the shell would start.
void CAppBaseMainWnd::OpenAboutPage() {
    // The local copy serves both the check and the opening, so the address opened is exactly the
    // one checked.
    const UpdateInfo info = CurrentUpdateInfo();
    if (IsOpenableWebAddress(info.helpUrl)) OpenUrl(info.helpUrl, SW_SHOWNORMAL);
}

void CAppBaseMainWnd::OpenHomePage() {
    const UpdateInfo info = CurrentUpdateInfo();
    if (IsOpenableWebAddress(info.homeUrl)) OpenUrl(info.homeUrl, SW_SHOWNORMAL);
}

void CAppBaseMainWnd::OpenMailPage() {
    const UpdateInfo info = CurrentUpdateInfo();
    // Without a mail address the home page address takes its place, but it still has to pass the
    // mail check. The reference points into the local copy, which lives until the function ends.
    const std::string& address = info.mailUrl.empty() ? info.homeUrl : info.mailUrl;
    if (IsOpenableMailAddress(address)) OpenUrl(address, SW_SHOWNORMAL);
}

void CAppBaseMainWnd::RunStartupTasks() {
    // The person may have turned the check at start off; the menu's check still works.
    if (GetAppConfig()->checkupdate) {
        WriteLog(kCheckingText);
        ::SendMessage(hWnd_, UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(kCheckingText));
        LaunchUpdateCheck(false);
    }
    AddTrayIcon();
    ::PostMessage(hWnd_, UM_RESTORE_WINDOW, 0, 0);
    // A timer comes after every posted message and after the paint a new window is waiting
    // for: the window is on the screen before the deferred work takes its share of the
    // processor.
    SetTimer(hWnd_, kDeferredWorkTimer, USER_TIMER_MINIMUM, nullptr);
}

// Uses trayIcon_ as it stands, so the derived window has to set it before RunStartupTasks.
bool CAppBaseMainWnd::AddTrayIcon() { return tray_.Add(hWnd_, trayIcon_, GetAppInfo().displayName); }

bool CAppBaseMainWnd::ShowTrayBalloon(const std::string& text) {
    return tray_.ShowBalloon(GetAppInfo().displayName, text);
}

bool CAppBaseMainWnd::RemoveTrayIcon() { return tray_.Remove(); }
