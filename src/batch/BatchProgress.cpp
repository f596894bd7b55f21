// The whole run's progress; see BatchProgress.h.
#include "BatchProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Estimates from the first moments of a run swing too far to show: each converter's start-up
// is a large part of them.
constexpr double kFirstEstimateSeconds = 5.0;

int WholePercent(double done, double total) {
    if (total <= 0) return 0;
    return static_cast<int>(std::clamp(std::floor(done * 100.0 / total), 0.0, 100.0));
}

}  // namespace

BatchProgress ComputeBatchProgress(const BatchCounts& counts) {
    BatchProgress progress;
    progress.filesTotal = std::max(counts.filesTotal, 0);
    progress.filesDone = std::clamp(counts.filesDone, 0, progress.filesTotal);
    // What the percent and the estimate are measured in: media seconds when any are known.
    const bool bySeconds = counts.secondsTotal > 0;
    const double total = bySeconds ? counts.secondsTotal : progress.filesTotal;
    const double done = std::clamp(bySeconds ? counts.secondsDone : progress.filesDone, 0.0, std::max(total, 0.0));
    // 100 only when every file has ended: a file of unknown length may still be converting.
    const bool allDone = progress.filesTotal > 0 && progress.filesDone == progress.filesTotal;
    progress.percent = allDone ? 100 : std::min(WholePercent(done, total), 99);
    const double worked = bySeconds && counts.secondsWorked >= 0 ? counts.secondsWorked : done;
    const double toGo = bySeconds && counts.secondsToGo >= 0 ? counts.secondsToGo : total - done;
    if (worked > 0 && counts.elapsedSeconds >= kFirstEstimateSeconds) {
        const double left = std::max(toGo, 0.0) * counts.elapsedSeconds / worked;
        progress.secondsLeft = static_cast<int>(std::min(std::ceil(left), 99.0 * 3600));
    }
    return progress;
}

std::string BatchStatusText(const BatchProgress& progress) {
    char text[96];
    int length = std::snprintf(text, sizeof text, "正在转换 %d/%d · %d%%", progress.filesDone, progress.filesTotal,
                               progress.percent);
    if (progress.secondsLeft >= 0 && length > 0 && static_cast<size_t>(length) < sizeof text) {
        const int hours = progress.secondsLeft / 3600, minutes = progress.secondsLeft / 60 % 60,
                  seconds = progress.secondsLeft % 60;
        if (hours > 0) {
            std::snprintf(text + length, sizeof text - length, " · 剩余约 %02d:%02d:%02d", hours, minutes, seconds);
        } else {
            std::snprintf(text + length, sizeof text - length, " · 剩余约 %02d:%02d", minutes, seconds);
        }
    }
    return text;
}
