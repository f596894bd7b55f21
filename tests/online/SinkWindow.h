// A hidden window on a thread of its own that stands in for the main window: registered as
// the main window, it records every UM_ message with copies of its texts and answers
// questions the way the test's user would.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SunkMessage {
    UINT message;
    WPARAM wParam;
    std::string wText;  // UM_SET_AD's caption
    std::string lText;  // the text in lParam, when the message carries one
};

class SinkWindow {
public:
    // answer: what UM_SHOW_MESSAGE returns for a box that asks (kind 1), IDYES or IDNO.
    explicit SinkWindow(LRESULT answer = IDYES);
    ~SinkWindow();
    SinkWindow(const SinkWindow&) = delete;
    SinkWindow& operator=(const SinkWindow&) = delete;

    void SetAnswer(LRESULT answer) { answer_ = answer; }
    std::vector<SunkMessage> Messages() const;
    std::vector<SunkMessage> Messages(UINT message) const;
    // Waits until a message of this number has arrived; false after the time-out.
    bool WaitFor(UINT message, DWORD timeoutMs = 30000) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ThreadMain();
    LRESULT Record(UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<LRESULT> answer_;
    HWND window_ = nullptr;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<SunkMessage> messages_;
    bool started_ = false;
    std::thread thread_;
};
