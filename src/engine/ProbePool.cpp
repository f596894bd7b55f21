// The probe pool; see ProbePool.h.
#include "ProbePool.h"

#include <algorithm>
#include <exception>

#include "AppConfig.h"
#include "Guarded.h"
#include "MediaProbe.h"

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

ProbePool::ProbePool(int workers, Probe probe) : probe_(std::move(probe)) {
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
}

void ProbePool::Queue(const MediaItemRef& item) {
    if (!item) return;
    ProbeState fresh = ProbeState::kNotQueued;
    if (!item->probeState.compare_exchange_strong(fresh, ProbeState::kQueued)) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const Key key{kInOrder, nextOrder_++};
        queue_.emplace(key, item);
        keys_.emplace(item.get(), key);
    }
    wake_.notify_one();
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
        }
        try {
            probe_(item);
        } catch (const std::exception& error) {
            ReportThreadException(error.what());  // the worker goes on with the next probe
        }
        item->probeState = ProbeState::kDone;
        {
            std::lock_guard<std::mutex> guard(lock_);
            --running_;
        }
        item.reset();  // the last reference, when the item was removed meanwhile
    }
}

ProbePool& GetProbePool() {
    static ProbePool* const pool =
        new ProbePool(GetAppConfig()->maxprobe, [](const MediaItemRef& item) { MediaLoader(item.get()); });
    return *pool;
}
