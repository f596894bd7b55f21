// The tray icon; see TrayIcon.h.
#include "TrayIcon.h"

#include <cstring>
#include <system_error>

#include "AnsiText.h"
#include "WindowMessages.h"

void CopyCut(char* buffer, size_t size, const std::string& text) {
    if (size == 0) return;
    const size_t length = CharBoundaryAtOrBefore(text, size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

TrayIcon::~TrayIcon() { Remove(); }

void TrayIcon::FinishAdd() const {
    if (adding_.valid()) added_ = adding_.get();
}

bool TrayIcon::IsAdded() const {
    FinishAdd();
    return added_;
}

bool TrayIcon::Add(HWND window, HICON icon, const std::string& tip) {
    FinishAdd();
    record_ = {};
    record_.cbSize = sizeof record_;
    record_.hWnd = window;
    record_.uID = kTrayIconId;
    record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record_.uCallbackMessage = UM_TRAY_NOTIFY;
    record_.hIcon = icon;
    CopyCut(record_.szTip, sizeof record_.szTip, tip);
    added_ = false;
    try {
        adding_ = std::async(std::launch::async,
                             [record = record_]() mutable { return Shell_NotifyIconA(NIM_ADD, &record) != FALSE; });
    } catch (const std::system_error&) {
        return false;  // no thread for it
    }
    return true;
}

bool TrayIcon::ShowBalloon(const std::string& title, const std::string& text) {
    FinishAdd();
    lastBalloon_ = text;
    if (!record_.hWnd) return false;
    record_.uFlags = NIF_INFO;
    record_.dwInfoFlags = NIIF_INFO;
    record_.uTimeout = 0;
    CopyCut(record_.szInfoTitle, sizeof record_.szInfoTitle, title);
    CopyCut(record_.szInfo, sizeof record_.szInfo, text);
    return Shell_NotifyIconA(NIM_MODIFY, &record_) != FALSE;
}

bool TrayIcon::SetTip(const std::string& tip) {
    char cut[sizeof record_.szTip];
    CopyCut(cut, sizeof cut, tip);
    if (std::strcmp(cut, record_.szTip) == 0) return true;
    std::memcpy(record_.szTip, cut, sizeof cut);
    if (!IsAdded()) return false;
    record_.uFlags = NIF_TIP;
    return Shell_NotifyIconA(NIM_MODIFY, &record_) != FALSE;
}

bool TrayIcon::Remove() {
    if (!IsAdded()) return false;
    const bool removed = Shell_NotifyIconA(NIM_DELETE, &record_) != FALSE;
    added_ = false;
    return removed;
}
