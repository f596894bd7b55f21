// The dialog driver; see DialogDriver.h.
#include "DialogDriver.h"

#include <cstring>

namespace {

struct Search {
    const char* className;
    HWND found;
};

bool IsDialog(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0;
}

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, search->className) == 0 && IsWindowVisible(window)) {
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
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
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
    : shown_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    t_waitingDriver = this;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, AfterWindowMessage, nullptr, GetCurrentThreadId());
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
