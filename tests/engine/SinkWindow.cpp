// The sink window; see SinkWindow.h.
#include "SinkWindow.h"

#include "CatalogLoader.h"
#include "ItemList.h"
#include "WindowMessages.h"

SinkWindow::SinkWindow() : SinkWindow(Options()) {}

SinkWindow::SinkWindow(Options options)
    : options_(options),
      batch_(std::make_unique<BatchSession>(observer_,
                                            [this](std::function<void()> work) {
                                                runs_.emplace_back(std::move(work));
                                                return true;
                                            },
                                            options.environment)),
      sink_(MessageSink::Options{IDYES, options.keepRecords, [this](SunkMessage& sunk) { return React(sunk); }}) {}

SinkWindow::~SinkWindow() {
    // The runs report to this window until they end: joined while its thread still answers.
    std::vector<std::thread> runs;
    RunOnWindowThread([&] { runs.swap(runs_); });
    for (std::thread& run : runs) run.join();
}

LRESULT SinkWindow::React(SunkMessage& sunk) {
    if (sunk.message == kItemsAddedMessage || sunk.message == kItemsProbedMessage) {
        // Recorded item by item as well, as UM_ITEM_ADDED or UM_ITEM_PROBED would have brought them.
        const UINT each = sunk.message == kItemsAddedMessage ? UM_ITEM_ADDED : UM_ITEM_PROBED;
        if (sunk.lParam) {
            for (const MediaItemRef& item : *reinterpret_cast<const std::vector<MediaItemRef>*>(sunk.lParam)) {
                sink_.Deliver(each, 0, reinterpret_cast<LPARAM>(item.get()));
            }
        }
        return sunk.message == kItemsProbedMessage ? 1 : 0;  // a batch of probes is taken as a batch
    }
    // First what the main window does, then the record, so that the record shows its result.
    SinkRecord record;
    record.message = sunk.message;
    record.wParam = sunk.wParam;
    record.lParam = sunk.lParam;
    record.milliseconds = sunk.milliseconds;
    record.text = sunk.lText;
    MediaItem* item = reinterpret_cast<MediaItem*>(sunk.lParam);
    // The batch layer makes the engine's calls that go with each report, as it does for the window.
    batch_->HandleReport(sunk.message, sunk.wParam, sunk.lParam);
    switch (sunk.message) {
        case UM_IMPORT_END:
            record.importCounter = ImportCounter();
            break;
        case UM_ITEM_ADDED:
            record.item = item;
            if (item && options_.insertRows) batch_->AddRow(item, options_.startLoaders);
            break;
        case UM_CONVERT_BEGIN:
        case UM_CONVERT_END:
        case UM_CONVERT_PROGRESS:
            if (!record.IsRun()) record.item = item;
            break;
        case UM_ITEM_PROBED:
            record.item = item;
            break;
        default:
            if (sunk.message == TypeSelectMessage()) {
                const EncParamInfo* preset = TypeSelectRecord(sunk.lParam);
                if (preset) {
                    record.preset = *preset;
                    batch_->ChoosePreset(*preset);
                }
                if (sunk.wParam) record.typeSelectTitle = reinterpret_cast<const char*>(sunk.wParam);
            }
            break;
    }
    if (record.item) {
        record.itemRef = record.item->weak_from_this();
        record.duration = record.item->duration;
        record.videoSize = record.item->videoSize;
        record.thumbPath = record.item->thumbPath;
        record.outputPath = record.item->outputPath;
        record.failureText = record.item->convertFailureText;
        record.outcome = record.item->convertOutcome;
        record.failure = record.item->convertFailure;
    }
    if (hook_) hook_(record);
    if (options_.keepRecords) sunk.detail = std::move(record);
    return 0;
}

std::vector<SinkRecord> SinkWindow::Records() const {
    std::vector<SinkRecord> records;
    for (const SunkMessage& sunk : sink_.Messages()) {
        if (const SinkRecord* record = std::any_cast<SinkRecord>(&sunk.detail)) records.push_back(*record);
    }
    return records;
}

std::vector<SinkRecord> SinkWindow::Records(UINT message) const {
    std::vector<SinkRecord> matching;
    for (SinkRecord& record : Records()) {
        if (record.message == message) matching.push_back(std::move(record));
    }
    return matching;
}

void SinkWindow::SetHook(std::function<void(const SinkRecord&)> hook) {
    RunOnWindowThread([&] { hook_ = std::move(hook); });
}

void ResetItemList(SinkWindow& sink) {
    for (int i = 0; i < 600; ++i) {
        bool pending = false;
        {
            auto list = LockItemList();
            for (const auto& item : list->items) pending = pending || IsProbePending(*item);
        }
        if (!pending) break;
        Sleep(100);
    }
    sink.RunOnWindowThread([] {
        ClearItems();
        auto list = LockItemList();
        list->importCounter = 0;
        list->nextRow = 0;
    });
}
