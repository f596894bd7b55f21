// The probe pool: a fixed number of worker threads that probe the list's items one after the
// other, in the order they were queued (the list's order), with the rows a person looks at
// moved to the front. Whatever the size of a batch, the program runs no more probes, and so
// no more ffmpeg.exe children, than it has workers.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "MediaItem.h"
#include "ProgramThread.h"

class ProbePool {
public:
    // probe runs one item's probe and reports it (MediaLoader in the program).
    using Probe = std::function<void(const MediaItemRef&)>;
    ProbePool(int workers, Probe probe);
    // Drops what is queued, waits for the running probes and ends the workers.
    ~ProbePool();
    ProbePool(const ProbePool&) = delete;
    ProbePool& operator=(const ProbePool&) = delete;

    // Queues the item's probe once (an item already queued, running or done is left alone).
    void Queue(const MediaItemRef& item);
    // Takes the item's probe out of the queue; a probe already running finishes.
    void Drop(const MediaItem* item);
    void DropAll();
    // Moves the queued probes of these items ahead of the others, keeping their order.
    void Bump(const std::vector<const MediaItem*>& items);

    int Workers() const { return static_cast<int>(threads_.size()); }
    size_t Queued();
    // The largest number of probes that ran at the same time.
    int PeakRunning();

private:
    // Bumped probes first, then by the order of queuing.
    using Key = std::pair<int, uint64_t>;
    void Work();

    Probe probe_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::map<Key, MediaItemRef> queue_;
    std::unordered_map<const MediaItem*, Key> keys_;
    uint64_t nextOrder_ = 0;
    int running_ = 0;
    int peakRunning_ = 0;
    bool stopping_ = false;
    std::vector<ProgramThread> threads_;
};

// Takes the item's probe out of the queue of every pool (the list does this when it lets an
// item go), and empties every queue.
void DropQueuedProbe(const MediaItem* item);
void DropAllQueuedProbes();

// The program's pool, made on first use with maxprobe workers and the media loader as its
// probe; never destroyed (probes still running at exit end with the process).
ProbePool& GetProbePool();
