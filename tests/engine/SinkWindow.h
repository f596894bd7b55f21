// A hidden window on a thread of its own that stands in for the main window in engine tests
// and benchmarks. It registers itself with SetMainWindowHandle, records every UM_ message
// and "typeselect" the engine sends (with copies of the texts and item fields that are only
// valid during the handling), and answers the way the main window does:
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

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Catalog.h"
#include "MediaItem.h"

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
    ~SinkWindow();
    SinkWindow(const SinkWindow&) = delete;
    SinkWindow& operator=(const SinkWindow&) = delete;

    HWND Handle() const { return window_; }
    std::vector<SinkRecord> Records() const;
    std::vector<SinkRecord> Records(UINT message) const;
    size_t Count(UINT message) const;
    size_t Total() const;
    // How many batches of new items arrived.
    size_t Batches() const;
    void Clear();
    // Waits until the predicate on the records holds; false at the time-out.
    bool WaitFor(const std::function<bool(const std::vector<SinkRecord>&)>& done, DWORD timeoutMs);
    bool WaitForCount(UINT message, size_t count, DWORD timeoutMs);
    // Runs work on the window thread and returns when it is done.
    void RunOnWindowThread(const std::function<void()>& work);
    void SetHook(std::function<void(const SinkRecord&)> hook);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void ThreadMain();

    Options options_;
    HWND window_ = nullptr;
    std::thread thread_;
    LARGE_INTEGER start_{}, frequency_{};
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<SinkRecord> records_;
    size_t total_ = 0;
    size_t batches_ = 0;
    std::vector<size_t> counts_ = std::vector<size_t>(64, 0);  // by message - WM_USER
    std::function<void(const SinkRecord&)> hook_;              // window thread only
    std::mutex readyLock_;
    std::condition_variable ready_;
    bool started_ = false;
};

// For engine tests: waits until no item's media loader is pending, then removes and destroys
// every item on the sink's thread, and resets the counters.
void ResetItemList(SinkWindow& sink);
