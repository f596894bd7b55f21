// The tray icon; see TrayIcon.h.
#include "TrayIcon.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <system_error>

#include "Utf8.h"
#include "WindowMessages.h"

void CopyCut(wchar_t* buffer, size_t size, const std::string& text) {
    if (size == 0) return;
    const std::wstring wide = Utf8ToWide(text);
    size_t length = std::min(wide.size(), size - 1);
    // A character outside the basic plane is a pair of units: never keep its first half alone.
    if (length > 0 && length < wide.size() && IS_HIGH_SURROGATE(wide[length - 1])) --length;
    wide.copy(buffer, length);
    buffer[length] = L'\0';
}

std::string TrayIcon::Tip() const { return WideToUtf8(record_.szTip); }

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
    CopyCut(record_.szTip, std::size(record_.szTip), tip);
    added_ = false;
    try {
        adding_ = std::async(std::launch::async,
                             [record = record_]() mutable { return Shell_NotifyIconW(NIM_ADD, &record) != FALSE; });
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
    CopyCut(record_.szInfoTitle, std::size(record_.szInfoTitle), title);
    CopyCut(record_.szInfo, std::size(record_.szInfo), text);
    return Shell_NotifyIconW(NIM_MODIFY, &record_) != FALSE;
}

bool TrayIcon::SetTip(const std::string& tip) {
    decltype(record_.szTip) cut;
    CopyCut(cut, std::size(cut), tip);
    if (std::wcscmp(cut, record_.szTip) == 0) return true;
    std::wmemcpy(record_.szTip, cut, std::size(cut));
    if (!IsAdded()) return false;
    record_.uFlags = NIF_TIP;
    return Shell_NotifyIconW(NIM_MODIFY, &record_) != FALSE;
}

bool TrayIcon::Remove() {
    if (!IsAdded()) return false;
    const bool removed = Shell_NotifyIconW(NIM_DELETE, &record_) != FALSE;
    added_ = false;
    return removed;
}
