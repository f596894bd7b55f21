// The counts of a running run; see RunProgress.h.
#include "RunProgress.h"

#include <algorithm>

#include "ConvertReport.h"
#include "MediaItem.h"

void RunProgress::Begin(ULONGLONG nowMs) {
    *this = RunProgress();
    startMs_ = nowMs;
}

void RunProgress::ItemBegan(const MediaItem* item, double durationSeconds) {
    running_[item] = Running{std::max(durationSeconds, 0.0), 0};
}

void RunProgress::ItemProgress(const MediaItem* item, int percent) {
    auto found = running_.find(item);
    if (found != running_.end()) found->second.percent = std::clamp(percent, 0, 100);
}

void RunProgress::ItemEnded(const MediaItem* item, bool failed) {
    auto found = running_.find(item);
    // A failed or stopped file is as far behind the run as a converted one.
    if (found != running_.end()) {
        secondsDone_ += found->second.durationSeconds;
        running_.erase(found);
    }
    ++filesDone_;
    if (failed) ++failures_;
}

BatchCounts RunProgress::Counts(int filesTotal, double secondsTotal, ULONGLONG nowMs) const {
    BatchCounts counts;
    counts.filesDone = filesDone_;
    counts.filesTotal = filesTotal;
    counts.secondsDone = secondsDone_;
    for (const auto& entry : running_)
        counts.secondsDone += entry.second.durationSeconds * entry.second.percent / 100.0;
    counts.secondsTotal = secondsTotal;
    counts.elapsedSeconds = nowMs > startMs_ ? (nowMs - startMs_) / 1000.0 : 0;
    return counts;
}

double ItemDurationSeconds(const MediaItem& item) {
    // A probe still running may be writing the item: only a finished one is read.
    if (item.probeState.load() != ProbeState::kDone || item.probeTimedOut || item.probeUnreadable || item.duration.empty()) return 0;
    return std::max(ParseClockSeconds(item.duration.c_str()), 0.0);
}
