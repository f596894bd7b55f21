// The re-fitting thread for row previews; see PreviewFitter.h.
#include "PreviewFitter.h"

#include <algorithm>

// Request queues paths, the thread started here fits them one at a time in Run, and TakeFitted
// collects the results after a posted notice.
PreviewFitter::PreviewFitter(HWND window, UINT noticeMessage) : window_(window), noticeMessage_(noticeMessage) {
    thread_.Start([this] { Run(); });
}

PreviewFitter::~PreviewFitter() {
    {
        // Set under the lock, or Run could test the flag, miss the wake-up and sleep on while Join
        // waits.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.Joinable()) thread_.Join();
}

void PreviewFitter::Request(const std::string& path) {
    if (path.empty()) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = std::find(waiting_.begin(), waiting_.end(), path);
        // A repeated path moves to the back: with A, B, C waiting, asking for A leaves B, C, A,
        // and Run takes A next.
        if (found != waiting_.end()) waiting_.erase(found);
        waiting_.push_back(path);
        while (waiting_.size() > kMaxWaiting) waiting_.pop_front();
    }
    wake_.notify_one();
}

std::vector<std::pair<std::string, std::shared_ptr<PreparedPreview>>> PreviewFitter::TakeFitted() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(fitted_, {});
}

size_t PreviewFitter::Waiting() {
    std::lock_guard<std::mutex> guard(lock_);
    return waiting_.size();
}

void PreviewFitter::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
        // Tested before taking a path, so requests still waiting at shutdown are dropped.
        if (stopping_) return;
        const std::string path = std::move(waiting_.back());
        waiting_.pop_back();
        // Decoding runs unlocked, so Request and TakeFitted need not wait for it.
        guard.unlock();
        // The item may go meanwhile and delete its file: the fit is then null, and the window
        // finds no row for the path.
        std::shared_ptr<PreparedPreview> fitted = PreparePreview(path);
        guard.lock();
        fitted_.emplace_back(path, std::move(fitted));
        guard.unlock();
        // Posted after the result is stored; one TakeFitted may collect several, leaving later
        // notices an empty list.
        PostMessage(window_, noticeMessage_, 0, 0);
        guard.lock();
    }
}
