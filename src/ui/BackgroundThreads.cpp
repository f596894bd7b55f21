// Background threads of a window; see BackgroundThreads.h.
#include "BackgroundThreads.h"

#include <algorithm>

BackgroundThreads::~BackgroundThreads() {
    for (Entry& entry : threads_) {
        if (*entry.finished) {
            entry.thread.join();
        } else {
            entry.thread.detach();
        }
    }
}

bool BackgroundThreads::Start(std::function<void()> body, HWND notifyWindow, UINT notifyMessage) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([body = std::move(body), finished, notifyWindow, notifyMessage] {
            try {
                body();
            } catch (...) {
                // Nothing may leave a thread entry; the body reports its own failures.
            }
            *finished = true;
            if (notifyWindow && notifyMessage) PostMessageA(notifyWindow, notifyMessage, 0, 0);
        });
        threads_.push_back({std::move(thread), std::move(finished)});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void BackgroundThreads::ReapFinished() {
    auto done = std::stable_partition(threads_.begin(), threads_.end(), [](const Entry& e) { return !*e.finished; });
    for (auto it = done; it != threads_.end(); ++it) it->thread.join();
    threads_.erase(done, threads_.end());
}

size_t BackgroundThreads::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(threads_.begin(), threads_.end(), [](const Entry& e) { return !*e.finished; }));
}
