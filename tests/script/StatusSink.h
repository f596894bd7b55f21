// A hidden window on a thread of its own, registered as the main window, that records the
// status texts it is sent: what the status line of the real window would have shown.
#pragma once
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StatusSink {
public:
    StatusSink();
    ~StatusSink();
    StatusSink(const StatusSink&) = delete;
    StatusSink& operator=(const StatusSink&) = delete;

    std::vector<std::string> Texts() const;
    // The last text, or "<none>" when nothing was sent.
    std::string Last() const;
    void Clear();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Run(HANDLE ready);

    mutable std::mutex lock_;
    std::vector<std::string> texts_;
    HWND window_ = nullptr;
    std::thread thread_;
};
