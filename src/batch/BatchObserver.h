// What the batch layer tells the window. The window binds controls to these and draws; every
// decision about imports and runs is the layer's. Called on the window thread only.
#pragma once
#include <string>

#include "RunSummary.h"

struct MediaItem;

// How one row stands in the run, as a row shows it.
enum class ItemRunState { kWaiting, kConverting, kConverted, kFailed, kStopped, kSkipped };

class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    // A text for the status line.
    virtual void ShowStatus(const std::string& text) = 0;
    // Whether any import runs (the add-files buttons wait for the last one).
    virtual void ImportsRunning(bool running) = 0;
    // The run began, changed phase (finishing, stopping, paused, resumed) or ended.
    virtual void RunChanged(const RunSummary& summary) = 0;
    // A running run's progress, at most a few times a second.
    virtual void RunProgressed(const RunSummary& summary) = 0;
    // The run has ended; summary is its outcome (RunChanged has been told already).
    virtual void RunEnded(const RunSummary& summary) = 0;
    // A row's state: percent is the converter's figure (-1 unknown), reason the words of a
    // failure or a stop.
    virtual void ItemChanged(MediaItem& item, ItemRunState state, int percent, const std::string& reason) = 0;
};
