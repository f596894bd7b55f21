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
    const Running ended = found != running_.end() ? found->second : Running();
    if (found != running_.end()) running_.erase(found);
    // A failed or stopped file is as far behind the run as a converted one, but only the part
    // the converter went through took time.
    if (ended.durationSeconds > 0) {
        secondsDone_ += ended.durationSeconds;
        secondsWorked_ += failed ? ended.durationSeconds * ended.percent / 100.0 : ended.durationSeconds;
    } else {
        ++endedWithoutLength_;
        if (!failed) ++convertedWithoutLength_;
    }
    ++filesDone_;
}

BatchCounts RunProgress::Counts(int filesTotal, double secondsTotal, ULONGLONG nowMs, int filesToGoWithoutLength) const {
    BatchCounts counts;
    counts.filesDone = filesDone_;
    counts.filesTotal = filesTotal;
    // The converter gives a percent also for a file whose probe had not reported when it began.
    double running = 0, runningWithoutLength = 0;
    for (const auto& entry : running_) {
        if (entry.second.durationSeconds > 0) {
            running += entry.second.durationSeconds * entry.second.percent / 100.0;
        } else {
            runningWithoutLength += entry.second.percent / 100.0;
        }
    }
    counts.secondsDone = secondsDone_ + running;
    counts.secondsTotal = secondsTotal;
    counts.elapsedSeconds = nowMs > startMs_ ? (nowMs - startMs_) / 1000.0 : 0;
    filesToGoWithoutLength = std::max(filesToGoWithoutLength, 0);
    const int filesWithLength = filesTotal - filesToGoWithoutLength - endedWithoutLength_;
    const double average = filesWithLength > 0 ? secondsTotal / filesWithLength : 0;
    const double withoutLengthToGo = std::max(filesToGoWithoutLength - runningWithoutLength, 0.0);
    counts.secondsWorked = secondsWorked_ + running + (convertedWithoutLength_ + runningWithoutLength) * average;
    counts.secondsToGo = std::max(secondsTotal - counts.secondsDone, 0.0) + withoutLengthToGo * average;
    return counts;
}

double ItemDurationSeconds(const MediaItem& item) {
    // A probe still running may be writing the item: only a finished one is read.
    if (item.probeState.load() != ProbeState::kDone || item.probeTimedOut || item.probeUnreadable || item.duration.empty()) return 0;
    return std::max(ParseClockSeconds(item.duration.c_str()), 0.0);
}
