// Plays the user in front of a modal dialog the code under test opens on this thread: a
// helper thread waits for the dialog to be shown and then acts on it with window messages.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

#include "UniqueHandle.h"

class DialogDriver {
public:
    // Acts on the first dialog (#32770) the calling thread shows from now on (or shows already).
    explicit DialogDriver(std::function<void(HWND dialog)> action);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    bool Found() const { return found_.load(); }

    static constexpr DWORD kWaitMs = 30000;

private:
    static LRESULT CALLBACK AfterWindowMessage(int code, WPARAM wParam, LPARAM lParam);
    void Shown(HWND dialog);

    HHOOK hook_ = nullptr;
    UniqueHandle shown_;                 // set once the dialog is in dialog_
    std::atomic<HWND> dialog_{nullptr};  // written on the owner thread, read by the helper
    std::atomic<bool> found_{false};
    std::thread thread_;
};

// The first visible top-level window of the class on the thread, or null.
HWND FindThreadWindow(DWORD threadId, const char* className);
// Clicks a dialog button by id as the user would (the button's click message).
void ClickDialogButton(HWND dialog, int id);
