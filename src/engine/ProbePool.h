// The probe pool: a fixed number of worker threads that probe the list's items one after the
// other, in the order they were queued (the list's order), with the rows a person looks at
// moved to the front. Whatever the size of a batch, the program runs no more probes, and so
// no more ffmpeg.exe children, than it has workers. What follows a probe once the tool has
// answered (the picture fitted, the window told) may run on a finishing thread of its own, so
// that a worker starts the next item's tool at once.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "MediaItem.h"
#include "ProgramThread.h"

class ProbePool {
public:
    // probe runs one item's probe with the converter at ffmpegPath and reports it (MediaLoader
    // in the program); the item's state becomes kDone when its report has been handled
    // (ReportProbedItem), or at once when the probe throws.
    using Probe = std::function<void(const MediaItemRef&, const std::string& ffmpegPath)>;
    // finish, when given, takes each item after its probe, one item after the other in the
    // order the probes ended, on the pool's finishing thread; the item's state becomes kDone
    // as described for probe, from finish instead.
    using Finish = std::function<void(const MediaItemRef&)>;
    ProbePool(int workers, Probe probe, Finish finish = Finish());
    // Drops what is queued, waits for the running probes and the running finish and ends the
    // threads; items still waiting to be finished go back to kNotQueued, as queued ones do.
    ~ProbePool();
    ProbePool(const ProbePool&) = delete;
    ProbePool& operator=(const ProbePool&) = delete;

    // Queues the item's probe once (an item already queued, running or done is left alone).
    // ffmpegPath is the converter as the window thread knows it: every probe that starts from
    // now on is run with the one the latest Queue named, so the workers never read the settings.
    void Queue(const MediaItemRef& item, const std::string& ffmpegPath);
    // Queue for each of the items, in order, with one hold of the pool's lock and one wake.
    void Queue(const MediaItemRef* items, size_t count, const std::string& ffmpegPath);
    // While one lives, the probes queued wake the workers once, when it ends: the window
    // queues a slice of rows with one wake instead of one per row.
    class WakeOnce {
    public:
        explicit WakeOnce(ProbePool& pool);
        ~WakeOnce();
        WakeOnce(const WakeOnce&) = delete;
        WakeOnce& operator=(const WakeOnce&) = delete;

    private:
        ProbePool& pool_;
    };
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
    void FinishWork();
    // Runs one step of an item; an exception is reported, makes the item done and gives false.
    static bool RunGuarded(const MediaItemRef& item, const std::function<void()>& step);
    void HandToFinisher(MediaItemRef item);
    void StopFinisher();

    Probe probe_;
    Finish finish_;
    std::mutex finishLock_;
    std::condition_variable finishWake_;
    std::deque<MediaItemRef> finishing_;
    bool finisherStopping_ = false;
    ProgramThread finisher_;
    std::mutex lock_;
    std::string ffmpegPath_;  // the latest Queue's
    std::condition_variable wake_;
    std::map<Key, MediaItemRef> queue_;
    std::unordered_map<const MediaItem*, Key> keys_;
    uint64_t nextOrder_ = 0;
    int wakesHeld_ = 0;     // WakeOnce objects alive
    bool wakeOwed_ = false;  // a probe was queued while they held the wake
    int running_ = 0;
    int peakRunning_ = 0;
    bool stopping_ = false;
    std::vector<ProgramThread> threads_;
};

// Takes the item's probe out of the queue of every pool (the list does this when it lets an
// item go), and empties every queue.
void DropQueuedProbe(const MediaItem* item);
void DropAllQueuedProbes();

// Hands a probed item to the main window in a batch (kItemsProbedMessage, wParam the count,
// lParam a const std::vector<MediaItemRef>* held through the blocking send), from the thread
// that finished it. When no batch is on its way this thread sends one, with every item handed
// over until the window takes it, and again for those handed over meanwhile; the other
// threads go on. Each item's state becomes kDone once its batch has been handled.
// A window that does not take batches (it answers the batch with 0) gets each item as
// UM_ITEM_PROBED (wParam 0, lParam the item), one blocking send after the other.
void ReportProbedItem(MediaItemRef item);

// The program's pool, made on first use with maxprobe workers running the media loader's
// tool part and its finishing thread the rest; never destroyed (probes still running at exit
// end with the process).
ProbePool& GetProbePool();
