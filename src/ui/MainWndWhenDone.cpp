// What the program does once a run has ended by itself, as the person chose in the menu:
// close, sleep or shut down, after a notice that counts down and can be cancelled. The
// choice is one shot: it is back to nothing once it has been acted on or cancelled.
#include <cstdio>
#include <utility>

#include "MainWnd.h"
#include "MessageBoxText.h"
#include "AppInfo.h"
#include "Log.h"
#include "WindowTimers.h"

namespace {

const char* ActionWords(WhenDone action) {
    switch (action) {
        case WhenDone::kCloseProgram:
            return "关闭程序";
        case WhenDone::kSleep:
            return "进入睡眠";
        case WhenDone::kShutDown:
            return "关机";
        default:
            return "";
    }
}

std::string NoticeText(WhenDone action, int secondsLeft) {
    char text[256];
    std::snprintf(text, sizeof text, "转换已结束，%d 秒后将%s。\n点击“取消”可取消。", secondsLeft, ActionWords(action));
    return text;
}

// The notice's box: the message box this thread shows.
BOOL CALLBACK KeepIfMessageBox(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND FindNoticeBox() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), KeepIfMessageBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

void CMainWnd::CarryOutWhenDone() {
    const WhenDone action = std::exchange(whenDone_, WhenDone::kNothing);
    if (action == WhenDone::kNothing) return;
    whenDoneAction_ = action;
    whenDoneSecondsLeft_ = whenDoneNoticeSeconds_;
    SetTimer(hWnd_, kWhenDoneTimer, 1000, nullptr);
    const int answer = MessageBoxText(hWnd_, NoticeText(action, whenDoneSecondsLeft_), GetAppInfo().displayName,
                                      MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
    KillTimer(hWnd_, kWhenDoneTimer);
    whenDoneAction_ = WhenDone::kNothing;
    if (answer != IDOK) {
        ShowStatus(std::string("已取消") + ActionWords(action));
        return;
    }
    switch (action) {
        case WhenDone::kCloseProgram:
            RemoveTrayIcon();
            PostQuitMessage(0);
            break;
        case WhenDone::kSleep:
        case WhenDone::kShutDown:
            if (const DWORD error = CarryOutMachineAction(action)) {
                const std::string text = std::string("无法") + ActionWords(action) + "（错误 " + std::to_string(error) + "）";
                WriteLog(text);
                ShowStatus(text);
            }
            break;
        default:
            break;
    }
}

void CMainWnd::CountDownWhenDone() {
    HWND box = FindNoticeBox();
    if (!box) return;
    if (--whenDoneSecondsLeft_ <= 0) {
        // Nobody cancelled: the notice answers itself.
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
    }
    SetDlgItemTextW(box, 0xFFFF, Utf8ToWide(NoticeText(whenDoneAction_, whenDoneSecondsLeft_)).c_str());
}
