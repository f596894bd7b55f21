// The background threads a window starts (catalogue loader, imports, conversion runs): each
// is joined once it has finished, and whatever still runs when the window goes is left to
// end with the process, as a conversion started by the user must not hold the exit up.
// An exception that ends a body is logged and written to a crash dump (ProgramThread), and the
// window still hears that the thread has ended.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "ProgramThread.h"

class BackgroundThreads {
public:
    BackgroundThreads() = default;
    ~BackgroundThreads();
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;

    // Runs body on a new thread; when it has ended, by returning or by an exception,
    // notifyMessage is posted to notifyWindow (0: nothing posted) so that the owner can reap
    // the thread. False when no thread could be started.
    bool Start(std::function<void()> body, HWND notifyWindow = nullptr, UINT notifyMessage = 0);
    // Joins every thread whose body has ended.
    void ReapFinished();
    size_t RunningCount() const;

private:
    struct Entry {
        ProgramThread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<std::unique_ptr<Entry>> threads_;
};
