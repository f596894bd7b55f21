// The dialog driver; see DialogDriver.h.
#include "DialogDriver.h"

#include <cstring>

namespace {

struct Search {
    const char* className;
    HWND found;
};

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

}  // namespace

HWND FindThreadWindow(DWORD threadId, const char* className) {
    Search search{className, nullptr};
    EnumThreadWindows(threadId, MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void ClickDialogButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

DialogDriver::DialogDriver(std::function<void(HWND dialog)> action) {
    const DWORD owner = GetCurrentThreadId();
    thread_ = std::thread([this, owner, action] {
        for (int waited = 0; waited < 30000; waited += 50) {
            if (HWND dialog = FindThreadWindow(owner, "#32770")) {
                Sleep(300);  // let the dialog finish its own initialisation
                found_ = true;
                action(dialog);
                return;
            }
            Sleep(50);
        }
    });
}

DialogDriver::~DialogDriver() { thread_.join(); }
