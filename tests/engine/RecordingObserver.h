// A batch-layer observer for tests: it records what the layer tells the window, in order,
// for the test thread to look at while the layer runs on its window thread.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "BatchObserver.h"

struct ObservedEvent {
    enum Kind { kStatus, kImports, kRunChanged, kRunProgressed, kRunEnded, kItem } kind;
    std::string text;           // kStatus: the text; kItem: the reason
    RunSummary summary;         // the run events
    bool running = false;       // kImports
    const MediaItem* item = nullptr;  // kItem; only told apart, never reached through
    ItemRunState state = ItemRunState::kWaiting;
    int percent = -1;
};

class RecordingObserver : public BatchObserver {
public:
    void ShowStatus(const std::string& text) override { Add({ObservedEvent::kStatus, text}); }
    void ImportsRunning(bool running) override {
        ObservedEvent event{ObservedEvent::kImports};
        event.running = running;
        Add(event);
    }
    void RunChanged(const RunSummary& summary) override { Add({ObservedEvent::kRunChanged, "", summary}); }
    void RunProgressed(const RunSummary& summary) override { Add({ObservedEvent::kRunProgressed, "", summary}); }
    void RunEnded(const RunSummary& summary) override { Add({ObservedEvent::kRunEnded, "", summary}); }
    void ItemChanged(MediaItem& item, ItemRunState state, int percent, const std::string& reason) override {
        ObservedEvent event{ObservedEvent::kItem, reason};
        event.item = &item;
        event.state = state;
        event.percent = percent;
        Add(event);
    }

    std::vector<ObservedEvent> Events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<ObservedEvent> Events(ObservedEvent::Kind kind) const {
        std::vector<ObservedEvent> matching;
        for (ObservedEvent& event : Events()) {
            if (event.kind == kind) matching.push_back(std::move(event));
        }
        return matching;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    void Add(const ObservedEvent& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    mutable std::mutex mutex_;
    std::vector<ObservedEvent> events_;
};
