// A hidden message-only window on a thread of its own that stands in for the program's main
// window: registered as the main window, it records every message of the program's ranges
// with a copy of the texts the message carries (valid only while it is handled), answers a
// message box the way the test's user would, and lets a suite add its own reaction.
#pragma once
#include <windows.h>

#include <any>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SunkMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    double milliseconds = 0;  // since the sink was made
    std::string wText;        // UM_SET_AD's caption
    std::string lText;        // the text in lParam, for the messages that carry one
    std::any detail;          // what the suite's reaction attached

    bool IsRun() const { return static_cast<LONG_PTR>(wParam) == -1; }
};

class MessageSink {
public:
    // Runs on the sink's thread for each message before it is recorded; it may attach a
    // detail, and what it returns is the message's answer (a message box's answer is the
    // sink's own).
    using Reaction = std::function<LRESULT(SunkMessage&)>;
    struct Options {
        LRESULT answer = IDYES;   // what a question box (UM_SHOW_MESSAGE kind 1) is answered
        bool keepRecords = true;  // false: count only (benchmarks)
        Reaction reaction;
    };
    MessageSink();
    explicit MessageSink(Options options);
    ~MessageSink();
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

    HWND Handle() const { return window_; }
    void SetAnswer(LRESULT answer);
    std::vector<SunkMessage> Messages() const;
    std::vector<SunkMessage> Messages(UINT message) const;
    // The lParam texts of one message, in arrival order.
    std::vector<std::string> Texts(UINT message) const;
    size_t Count(UINT message) const;
    size_t Total() const;
    void Clear();
    // Wait until the predicate on the records, or the arrival of a message, holds; false at the
    // time-out.
    bool WaitFor(const std::function<bool(const std::vector<SunkMessage>&)>& done, DWORD timeoutMs) const;
    bool WaitFor(UINT message, DWORD timeoutMs = 30000) const;
    bool WaitForCount(UINT message, size_t count, DWORD timeoutMs) const;
    // Runs work on the sink's thread and returns when it is done.
    void RunOnSinkThread(const std::function<void()>& work);
    // Handles a message as if it had been sent to the sink; call it on the sink's thread (a
    // reaction that unpacks a batch into single messages does).
    LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ThreadMain();
    LRESULT DefaultAnswer(const SunkMessage& sunk) const;

    Options options_;
    HWND window_ = nullptr;
    std::thread thread_;
    LARGE_INTEGER start_{}, frequency_{};
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<SunkMessage> records_;
    std::map<UINT, size_t> counts_;
    size_t total_ = 0;
    bool started_ = false;
};
