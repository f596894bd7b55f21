// The test message sink with the main window's reactions to what the engine sends, standing
// in for the main window in engine tests and benchmarks. Each record keeps copies of the item
// fields that are only valid during the handling; the window's reactions:
//   UM_IMPORT_BEGIN        resets the import counter (under the item list lock)
//   UM_ITEM_ADDED          inserts the item's row (InsertItemRow) and, when asked, queues
//                          its probe, as BuildItemRow does; a batch of new items
//                          (kItemsAddedMessage) is recorded as one UM_ITEM_ADDED per item
//   UM_CONVERT_BEGIN (-1)  resets the next-row counter
//   "typeselect"           copies the record into currentPreset
// A hook runs on the window thread after each record, for tests that act in the middle of a
// run (for example appending a row).
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Catalog.h"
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
    };
    SinkWindow();
    explicit SinkWindow(Options options);
    SinkWindow(const SinkWindow&) = delete;
    SinkWindow& operator=(const SinkWindow&) = delete;

    HWND Handle() const { return sink_.Handle(); }
    std::vector<SinkRecord> Records() const;
    std::vector<SinkRecord> Records(UINT message) const;
    size_t Count(UINT message) const { return sink_.Count(message); }
    size_t Total() const { return sink_.Total() - Batches(); }
    // How many batches of new items arrived.
    size_t Batches() const { return sink_.Count(kItemsAddedMessage); }
    void Clear() { sink_.Clear(); }
    bool WaitForCount(UINT message, size_t count, DWORD timeoutMs) {
        return sink_.WaitForCount(message, count, timeoutMs);
    }
    // Runs work on the window thread and returns when it is done.
    void RunOnWindowThread(const std::function<void()>& work) { sink_.RunOnSinkThread(work); }
    void SetHook(std::function<void(const SinkRecord&)> hook);

private:
    LRESULT React(SunkMessage& sunk);

    Options options_;
    std::function<void(const SinkRecord&)> hook_;  // window thread only
    MessageSink sink_;                             // last: its thread calls React until it is gone
};

// For engine tests: waits until no item's media loader is pending, then removes and destroys
// every item on the sink's thread, and resets the counters.
void ResetItemList(SinkWindow& sink);
