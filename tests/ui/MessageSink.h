// A hidden window on a thread of its own that stands in for the main window: it registers
// itself as the main window and records every message it gets, with the text in lParam.
#pragma once
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SinkRecord {
    UINT message;
    WPARAM wParam;
    std::string text;
};

class MessageSink {
public:
    MessageSink();
    ~MessageSink();
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

    std::vector<SinkRecord> Records();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::thread thread_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    HANDLE ready_ = nullptr;
    std::mutex lock_;
    std::vector<SinkRecord> records_;
};
