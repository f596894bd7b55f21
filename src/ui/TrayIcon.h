// The main window's icon in the notification area and the balloons shown from it. One
// record is kept and reused for adding the icon and for every balloon, as the shell wants.
#pragma once
// The shell headers need windows.h before them.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <future>
#include <string>

class TrayIcon {
public:
    TrayIcon() = default;
    // An icon still added when its owner goes is removed with it.
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon (id kTrayIconId) with the tip; the shell reports mouse activity on it to
    // window as UM_TRAY_NOTIFY. The shell's answer comes back by a round trip through its own
    // window, so the add runs beside the caller: false only when it could not be started. Every
    // later call waits for that answer first; a failing add leaves the icon not added.
    bool Add(HWND window, HICON icon, const std::string& tip);
    // Information balloon on the added icon; title at most 63 characters, text at most 255.
    bool ShowBalloon(const std::string& title, const std::string& text);
    // Changes the tip of the added icon (at most 127 characters); the same tip is not sent twice.
    bool SetTip(const std::string& tip);
    // The last balloon text asked for (empty before the first), shown or not.
    const std::string& LastBalloon() const { return lastBalloon_; }
    std::string Tip() const;
    bool Remove();
    bool IsAdded() const;

private:
    void FinishAdd() const;

    NOTIFYICONDATAW record_ = {};
    // Taken by the first call after the add that needs to know how it went.
    mutable std::future<bool> adding_;
    mutable bool added_ = false;
    std::string lastBalloon_;
};

// Copies text into a fixed buffer (size in UTF-16 units) of the shell's records, cut on a
// character boundary so that no half of a surrogate pair is left at the end.
void CopyCut(wchar_t* buffer, size_t size, const std::string& text);
