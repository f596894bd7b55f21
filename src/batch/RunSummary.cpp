// The texts of a run's summary; see RunSummary.h.
#include "RunSummary.h"

#include <cstdio>

std::string RunSummary::StatusText() const {
    char text[256];
    if (phase == RunPhase::kPaused) {
        std::snprintf(text, sizeof text, "已暂停 %d/%d · %d%%", progress.filesDone, progress.filesTotal,
                      progress.percent);
        return text;
    }
    if (Active()) return BatchStatusText(progress);
    if (endedByStop) {
        std::snprintf(text, sizeof text, "已停止：完成 %d 个，失败 %d 个，未转换 %d 个", succeeded, failed, notConverted);
    } else if (skipped > 0) {
        std::snprintf(text, sizeof text, "转换结束：成功 %d 个，失败 %d 个，跳过 %d 个，用时：%.0lf s", succeeded, failed,
                      skipped, elapsedSeconds);
    } else if (failed == 0) {
        std::snprintf(text, sizeof text, "全部转换完成，用时：%.0lf s", elapsedSeconds);
    } else {
        // "All done" only when it is true: a run with failures says how it came out.
        std::snprintf(text, sizeof text, "转换结束：成功 %d 个，失败 %d 个，用时：%.0lf s", succeeded, failed,
                      elapsedSeconds);
    }
    return text;
}

std::string RunSummary::NoticeText(bool outOfSight) const {
    if (endedByStop || !outOfSight) return StatusText();
    char text[128];
    std::snprintf(text, sizeof text, "%s：成功 %d 个，失败 %d 个", failed == 0 ? "转换完成" : "转换结束", succeeded,
                  failed);
    return text;
}
