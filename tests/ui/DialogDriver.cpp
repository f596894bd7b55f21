// The dialog driver; see DialogDriver.h.
#include "DialogDriver.h"

#include <string>

#include "Utf8.h"

namespace {

struct Search {
    const char* className;
    HWND found;
};

std::string ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return WideToUtf8(name);
}

bool IsDialog(HWND window) { return ClassOf(window) == "#32770"; }

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (ClassOf(window) == search->className && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The driver waiting on this thread; the hook runs on the thread that made it.
thread_local DialogDriver* t_waitingDriver = nullptr;

}  // namespace

HWND FindThreadWindow(DWORD threadId, const char* className) {
    Search search{className, nullptr};
    EnumThreadWindows(threadId, MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void ClickDialogButton(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A dialog is shown once its initialisation is over: what the action posts is handled after
// whatever the dialog queued for itself while it was set up.
LRESULT CALLBACK DialogDriver::AfterWindowMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* done = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && t_waitingDriver && done->message == WM_SHOWWINDOW && done->wParam &&
        IsDialog(done->hwnd)) {
        t_waitingDriver->Shown(done->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void DialogDriver::Shown(HWND dialog) {
    if (dialog_.load()) return;
    dialog_ = dialog;
    t_waitingDriver = nullptr;
    SetEvent(shown_.Get());
}

DialogDriver::DialogDriver(std::function<void(HWND dialog)> action)
    : shown_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    t_waitingDriver = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterWindowMessage, nullptr, GetCurrentThreadId());
    if (HWND open = FindThreadWindow(GetCurrentThreadId(), "#32770")) Shown(open);
    thread_ = std::thread([this, action] {
        if (WaitForSingleObject(shown_.Get(), kWaitMs) != WAIT_OBJECT_0 || !dialog_.load()) return;
        found_ = true;
        action(dialog_.load());
    });
}

// No dialog can be shown from here on (this is the thread that would show it), so a helper
// still waiting is let go at once.
DialogDriver::~DialogDriver() {
    if (t_waitingDriver == this) t_waitingDriver = nullptr;
    if (hook_) UnhookWindowsHookEx(hook_);
    SetEvent(shown_.Get());
    thread_.join();
}
