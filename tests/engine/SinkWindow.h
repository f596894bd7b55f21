// The test message sink standing in for the main window in engine tests and benchmarks: every
// report goes to the real batch layer (BatchSession), as the window's do, with an observer that
// records what the layer tells the window; and each message is recorded with copies of the
// item fields that are only valid during the handling. A batch of new items
// (kItemsAddedMessage) is recorded as one UM_ITEM_ADDED per item, whose row the layer adds
// (with its probe when asked); a batch of probed items (kItemsProbedMessage) as one
// UM_ITEM_PROBED per item. A hook runs on the window thread after each record, for tests that
// act in the middle of a run (for example appending a row).
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BatchSession.h"
#include "Catalog.h"
#include "RecordingObserver.h"
#include "MediaItem.h"
#include "MessageSink.h"
#include "WindowMessages.h"

struct SinkRecord {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    double milliseconds = 0;           // since the sink was made
    std::string text;                  // UM_SET_STATUS: the status text
    MediaItem* item = nullptr;         // item messages: the item
    std::weak_ptr<MediaItem> itemRef;  // the same, to ask whether it still lives
    // Copies of the item's fields at the time of the message.
    std::string duration, videoSize, thumbPath, outputPath, failureText;
    ConvertOutcome outcome = ConvertOutcome::kNone;
    ConvertFailure failure = ConvertFailure::kNone;
    int importCounter = -1;       // UM_IMPORT_END: the window's import counter
    EncParamInfo preset;          // typeselect: the record
    std::string typeSelectTitle;  // typeselect: the text wParam points at

    bool IsRun() const { return static_cast<LONG_PTR>(wParam) == -1; }
};

class SinkWindow {
public:
    struct Options {
        bool startLoaders = false;  // start each new item's media loader, as BuildItemRow does
        bool insertRows = true;     // give each new item a row
        bool keepRecords = true;    // false: count only (benchmarks)
        RunEnvironment environment;  // what the layer's runs do to the machine around them
    };
    SinkWindow();
    explicit SinkWindow(Options options);
    SinkWindow(const SinkWindow&) = delete;
    SinkWindow& operator=(const SinkWindow&) = delete;
    // Waits for the runs the layer started.
    ~SinkWindow();

    HWND Handle() const { return sink_.Handle(); }
    std::vector<SinkRecord> Records() const;
    std::vector<SinkRecord> Records(UINT message) const;
    size_t Count(UINT message) const { return sink_.Count(message); }
    size_t Total() const { return sink_.Total() - Batches() - ProbedBatches(); }
    // How many batches of new items arrived.
    size_t Batches() const { return sink_.Count(kItemsAddedMessage); }
    // How many batches of probed items arrived.
    size_t ProbedBatches() const { return sink_.Count(kItemsProbedMessage); }
    void Clear() { sink_.Clear(); }
    bool WaitForCount(UINT message, size_t count, DWORD timeoutMs) {
        return sink_.WaitForCount(message, count, timeoutMs);
    }
    // Runs work on the window thread and returns when it is done.
    void RunOnWindowThread(const std::function<void()>& work) { sink_.RunOnSinkThread(work); }
    void SetHook(std::function<void(const SinkRecord&)> hook);
    // What the batch layer told the window, and the layer itself (window thread only).
    RecordingObserver& Observer() { return observer_; }
    BatchSession& Batch() { return *batch_; }

private:
    LRESULT React(SunkMessage& sunk);

    Options options_;
    std::function<void(const SinkRecord&)> hook_;  // window thread only
    RecordingObserver observer_;                   // what the layer told the window
    std::unique_ptr<BatchSession> batch_;          // window thread only
    std::vector<std::thread> runs_;                // the layer's runs, started on the window thread
    MessageSink sink_;                             // last: its thread calls React until it is gone
};

// For engine tests: waits until no item's media loader is pending, then removes and destroys
// every item on the sink's thread, and resets the counters.
void ResetItemList(SinkWindow& sink);
