// Background threads of a window; see BackgroundThreads.h.
#include "BackgroundThreads.h"

#include <algorithm>

namespace {

// Marks the thread finished and tells the window, however the body ends.
class FinishedReport {
public:
    FinishedReport(std::shared_ptr<std::atomic<bool>> finished, HWND window, UINT message)
        : finished_(std::move(finished)), window_(window), message_(message) {}
    FinishedReport(const FinishedReport&) = delete;
    FinishedReport& operator=(const FinishedReport&) = delete;
    ~FinishedReport() {
        *finished_ = true;
        if (window_ && message_) PostMessageW(window_, message_, 0, 0);
    }

private:
    std::shared_ptr<std::atomic<bool>> finished_;
    HWND window_;
    UINT message_;
};

}  // namespace

BackgroundThreads::~BackgroundThreads() {
    for (auto& entry : threads_) {
        if (*entry->finished) {
            entry->thread.Join();
        } else {
            entry->thread.Detach();
        }
    }
}

bool BackgroundThreads::Start(std::function<void()> body, HWND notifyWindow, UINT notifyMessage) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto entry = std::make_unique<Entry>();
    entry->finished = finished;
    const bool started = entry->thread.Start([body = std::move(body), finished, notifyWindow, notifyMessage] {
        FinishedReport report(finished, notifyWindow, notifyMessage);
        body();
    });
    if (!started) return false;
    threads_.push_back(std::move(entry));
    return true;
}

void BackgroundThreads::ReapFinished() {
    auto done = std::stable_partition(threads_.begin(), threads_.end(),
                                      [](const std::unique_ptr<Entry>& e) { return !*e->finished; });
    for (auto it = done; it != threads_.end(); ++it) (*it)->thread.Join();
    threads_.erase(done, threads_.end());
}

size_t BackgroundThreads::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(threads_.begin(), threads_.end(), [](const std::unique_ptr<Entry>& e) { return !*e->finished; }));
}
