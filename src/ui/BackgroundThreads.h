// The background threads a window starts (catalogue loader, imports, conversion runs): each
// is joined once it has finished, and whatever still runs when the window goes is left to
// end with the process, as a conversion started by the user must not hold the exit up.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class BackgroundThreads {
public:
    BackgroundThreads() = default;
    ~BackgroundThreads();
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;

    // Runs body on a new thread; when it returns, notifyMessage is posted to notifyWindow
    // (0: nothing posted) so that the owner can reap the thread. False when no thread could
    // be started.
    bool Start(std::function<void()> body, HWND notifyWindow = nullptr, UINT notifyMessage = 0);
    // Joins every thread whose body has returned.
    void ReapFinished();
    size_t RunningCount() const;

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Entry> threads_;
};
