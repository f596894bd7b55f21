// Plays the user in front of a modal dialog the code under test opens on this thread: a
// helper thread waits for the dialog to appear and then acts on it with window messages.
#pragma once
#include <windows.h>

#include <functional>
#include <thread>

class DialogDriver {
public:
    // Acts on the first visible dialog (#32770) of the calling thread, once it is shown.
    explicit DialogDriver(std::function<void(HWND dialog)> action);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    bool Found() const { return found_; }

private:
    std::thread thread_;
    bool found_ = false;
};

// The first visible top-level window of the class on the thread, or null.
HWND FindThreadWindow(DWORD threadId, const char* className);
// Clicks a dialog button by id as the user would (the button's click message).
void ClickDialogButton(HWND dialog, int id);
