// The probe pool; see ProbePool.h.
#include "ProbePool.h"

#include <algorithm>
#include <exception>

#include "AppConfig.h"
#include "Guarded.h"
#include "MainWindowLink.h"
#include "MediaProbe.h"
#include "WindowMessages.h"

namespace {

constexpr int kBumped = 0;
constexpr int kInOrder = 1;

// Every pool there is, so that a removed item's queued probe goes wherever it waits.
Guarded<std::vector<ProbePool*>>& Pools() {
    static Guarded<std::vector<ProbePool*>>* const pools = new Guarded<std::vector<ProbePool*>>();
    return *pools;
}

}  // namespace

void DropQueuedProbe(const MediaItem* item) {
    auto pools = Pools().Lock();
    for (ProbePool* pool : *pools) pool->Drop(item);
}

void DropAllQueuedProbes() {
    auto pools = Pools().Lock();
    for (ProbePool* pool : *pools) pool->DropAll();
}

ProbePool::ProbePool(int workers, Probe probe, Finish finish) : probe_(std::move(probe)), finish_(std::move(finish)) {
    // A finisher that cannot be started leaves the finishing to each worker.
    if (finish_) finisher_.Start([this] { FinishWork(); });
    threads_.resize(static_cast<size_t>(std::max(1, workers)));
    for (ProgramThread& thread : threads_) thread.Start([this] { Work(); });
    Pools().Lock()->push_back(this);
}

ProbePool::~ProbePool() {
    {
        auto pools = Pools().Lock();
        pools->erase(std::remove(pools->begin(), pools->end(), this), pools->end());
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        for (auto& queued : queue_) queued.second->probeState = ProbeState::kNotQueued;
        queue_.clear();
        keys_.clear();
    }
    wake_.notify_all();
    threads_.clear();  // joins them
    StopFinisher();
}

void ProbePool::StopFinisher() {
    if (!finisher_.Joinable()) return;
    std::deque<MediaItemRef> left;
    {
        std::lock_guard<std::mutex> guard(finishLock_);
        finisherStopping_ = true;
        left.swap(finishing_);
    }
    finishWake_.notify_all();
    finisher_.Join();
    for (const MediaItemRef& item : left) item->probeState = ProbeState::kNotQueued;
}

void ProbePool::HandToFinisher(MediaItemRef item) {
    {
        std::lock_guard<std::mutex> guard(finishLock_);
        finishing_.push_back(std::move(item));
    }
    finishWake_.notify_one();
}

void ProbePool::FinishWork() {
    for (;;) {
        MediaItemRef item;
        {
            std::unique_lock<std::mutex> guard(finishLock_);
            finishWake_.wait(guard, [this] { return finisherStopping_ || !finishing_.empty(); });
            if (finisherStopping_) return;
            item = std::move(finishing_.front());
            finishing_.pop_front();
        }
        RunGuarded(item, [&] { finish_(item); });
    }
}

bool ProbePool::RunGuarded(const MediaItemRef& item, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        ReportThreadException(error.what());  // the thread goes on with the next item
        item->probeState = ProbeState::kDone;
        return false;
    }
}

void ProbePool::Queue(const MediaItemRef& item, const std::string& ffmpegPath) { Queue(&item, 1, ffmpegPath); }

void ProbePool::Queue(const MediaItemRef* items, size_t count, const std::string& ffmpegPath) {
    size_t queued = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (size_t i = 0; i < count; ++i) {
            const MediaItemRef& item = items[i];
            ProbeState fresh = ProbeState::kNotQueued;
            if (!item || !item->probeState.compare_exchange_strong(fresh, ProbeState::kQueued)) continue;
            const Key key{kInOrder, nextOrder_++};
            queue_.emplace(key, item);
            keys_.emplace(item.get(), key);
            ++queued;
        }
        if (queued == 0) return;
        if (ffmpegPath_ != ffmpegPath) ffmpegPath_ = ffmpegPath;
        if (wakesHeld_ > 0) {
            wakeOwed_ = true;
            return;
        }
    }
    if (queued == 1) {
        wake_.notify_one();
    } else {
        wake_.notify_all();
    }
}

ProbePool::WakeOnce::WakeOnce(ProbePool& pool) : pool_(pool) {
    std::lock_guard<std::mutex> guard(pool_.lock_);
    ++pool_.wakesHeld_;
}

ProbePool::WakeOnce::~WakeOnce() {
    {
        std::lock_guard<std::mutex> guard(pool_.lock_);
        if (--pool_.wakesHeld_ > 0 || !pool_.wakeOwed_) return;
        pool_.wakeOwed_ = false;
    }
    pool_.wake_.notify_all();
}

void ProbePool::Drop(const MediaItem* item) {
    MediaItemRef dropped;  // let go of outside the lock: the last reference deletes files
    std::lock_guard<std::mutex> guard(lock_);
    auto key = keys_.find(item);
    if (key == keys_.end()) return;
    auto queued = queue_.find(key->second);
    dropped = std::move(queued->second);
    queue_.erase(queued);
    keys_.erase(key);
    dropped->probeState = ProbeState::kDone;
}

void ProbePool::DropAll() {
    std::map<Key, MediaItemRef> dropped;
    // Swapped, not cleared: a cleared hash keeps the buckets of every probe a big drop queued.
    decltype(keys_) droppedKeys;
    std::lock_guard<std::mutex> guard(lock_);
    dropped.swap(queue_);
    droppedKeys.swap(keys_);
    for (auto& queued : dropped) queued.second->probeState = ProbeState::kDone;
}

void ProbePool::Bump(const std::vector<const MediaItem*>& items) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const MediaItem* item : items) {
        auto key = keys_.find(item);
        if (key == keys_.end() || key->second.first == kBumped) continue;
        auto queued = queue_.find(key->second);
        const Key bumped{kBumped, key->second.second};
        queue_.emplace(bumped, std::move(queued->second));
        queue_.erase(queued);
        key->second = bumped;
    }
}

size_t ProbePool::Queued() {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.size();
}

int ProbePool::PeakRunning() {
    std::lock_guard<std::mutex> guard(lock_);
    return peakRunning_;
}

void ProbePool::Work() {
    for (;;) {
        MediaItemRef item;
        std::string ffmpegPath;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            auto first = queue_.begin();
            item = std::move(first->second);
            keys_.erase(item.get());
            queue_.erase(first);
            item->probeState = ProbeState::kRunning;
            peakRunning_ = std::max(peakRunning_, ++running_);
            ffmpegPath = ffmpegPath_;
        }
        const bool probed = RunGuarded(item, [&] { probe_(item, ffmpegPath); });
        {
            std::lock_guard<std::mutex> guard(lock_);
            --running_;
        }
        if (probed && finish_) {
            if (finisher_.Joinable()) {
                HandToFinisher(std::move(item));
            } else {
                RunGuarded(item, [&] { finish_(item); });
            }
        }
        item.reset();  // the last reference, when the item was removed meanwhile
    }
}

namespace {

// The probed items no batch has taken yet, and whether a worker is sending batches.
struct ProbedItems {
    std::vector<MediaItemRef> waiting;
    bool sending = false;
};

Guarded<ProbedItems>& Probed() {
    static Guarded<ProbedItems>* const probed = new Guarded<ProbedItems>();
    return *probed;
}

}  // namespace

void ReportProbedItem(MediaItemRef item) {
    if (!item) return;
    {
        auto probed = Probed().Lock();
        probed->waiting.push_back(std::move(item));
        if (probed->sending) return;  // the sending worker takes it with its next batch
        probed->sending = true;
    }
    for (;;) {
        std::vector<MediaItemRef> batch;
        {
            auto probed = Probed().Lock();
            batch.swap(probed->waiting);
            if (batch.empty()) {
                probed->sending = false;
                return;
            }
        }
        // Sent with no lock held; without a window the items are done all the same. A window
        // that does not take batches answers 0 and gets each item as UM_ITEM_PROBED.
        if (!SendToMainWindow(kItemsProbedMessage, batch.size(), reinterpret_cast<LPARAM>(&batch))) {
            for (const MediaItemRef& each : batch) SendToMainWindow(UM_ITEM_PROBED, 0, reinterpret_cast<LPARAM>(each.get()));
        }
        for (const MediaItemRef& done : batch) done->probeState = ProbeState::kDone;
        // The last references go here when the items were removed meanwhile: outside the lock.
    }
}

ProbePool& GetProbePool() {
    static ProbePool* const pool = new ProbePool(
        GetAppConfig()->maxprobe,
        [](const MediaItemRef& item, const std::string& ffmpegPath) { ProbeItem(item.get(), ffmpegPath); },
        [](const MediaItemRef& item) { FinishProbedItem(item.get()); });
    return *pool;
}
