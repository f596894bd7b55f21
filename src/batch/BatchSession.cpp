// The batch layer; see BatchSession.h.
#include "BatchSession.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Catalog.h"
#include "ConvertCommand.h"
#include "ConvertScheduler.h"
#include "CustomPreset.h"
#include "Import.h"
#include "MediaItem.h"
#include "MediaProbe.h"
#include "ScriptBudget.h"
#include "WindowMessages.h"

namespace {

constexpr char kLoadingText[] = "正在加载文件，请稍等……";
constexpr char kImportsCancelled[] = "已取消导入，列表已清空";
constexpr char kNothingImported[] = "未导入任何文件，请重新选择文件";

ItemRunState EndStateOf(ConvertOutcome outcome) {
    switch (outcome) {
        case ConvertOutcome::kSucceeded:
            return ItemRunState::kConverted;
        case ConvertOutcome::kStopped:
            return ItemRunState::kStopped;
        case ConvertOutcome::kSkipped:
            return ItemRunState::kSkipped;
        default:
            return ItemRunState::kFailed;
    }
}

UniqueHandle ManualResetEvent() { return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

}  // namespace

BatchSession::BatchSession(BatchObserver& observer, ThreadStarter startThread, RunEnvironment environment)
    : observer_(observer), startThread_(std::move(startThread)), environment_(std::move(environment)) {}

BatchSession::~BatchSession() {
    // A paused converter would hold its run for ever once the window has gone.
    if (summary_.phase == RunPhase::kPaused && environment_.resumeConverters) environment_.resumeConverters();
    if (summary_.Active() && environment_.keepAwake) environment_.keepAwake(false);
}

bool BatchSession::HandleReport(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<MediaItem*>(lParam);
    const bool wholeRun = static_cast<LONG_PTR>(wParam) == -1;
    switch (message) {
        case UM_IMPORT_BEGIN:
            OnImportBegin();
            return true;
        case UM_IMPORT_END:
            OnImportEnd();
            return true;
        case UM_CONVERT_BEGIN:
            wholeRun ? OnRunBegin() : OnItemBegin(item);
            return true;
        case UM_CONVERT_END:
            wholeRun ? OnRunEnd() : OnItemEnd(item);
            return true;
        case UM_CONVERT_PROGRESS:
            OnItemProgress(wParam, item);
            return true;
        default:
            return false;
    }
}

bool BatchSession::StartImport(std::vector<std::string> paths) {
    auto shared = std::make_shared<std::vector<std::string>>(std::move(paths));
    const ImportTicket ticket = TakeImportTicket();
    if (!startThread_([shared, ticket] { ImportPaths(std::move(*shared), ticket); })) return false;
    lastImportTicket_ = ticket;
    return true;
}

void BatchSession::OnImportBegin() {
    ++runningImports_;
    ResetImportCounter();
    observer_.ImportsRunning(true);
    observer_.ShowStatus(kLoadingText);
}

void BatchSession::OnImportEnd() {
    runningImports_ = std::max(0, runningImports_ - 1);
    observer_.ImportsRunning(runningImports_ > 0);
    // When the latest import was cancelled, so was every other (a clear cancels all before it).
    // Said again at the last end: a text the import sent just before it saw the clear may have
    // come after the clear's.
    if (IsImportCancelled(lastImportTicket_)) {
        if (runningImports_ == 0) observer_.ShowStatus(kImportsCancelled);
        return;
    }
    const int imported = ImportCounter();
    observer_.ShowStatus(imported > 0 ? "共导入 " + std::to_string(imported) + " 个文件" : kNothingImported);
}

int BatchSession::AddRow(MediaItem* item, bool probe) {
    if (!item || !IsListed(item)) return -1;
    const int index = InsertItemRow(item);
    if (index >= 0 && probe) StartMediaLoader(item);
    return index;
}

void BatchSession::ChoosePreset(const EncParamInfo& preset, const CustomPreset* custom) {
    CopyPreset(currentPreset, preset);
    customPreset_ = custom ? std::make_shared<const CustomPreset>(*custom) : nullptr;
}

int BatchSession::RowsToConvert() const { return WaitingRowCount(); }

bool BatchSession::Start() {
    if (summary_.Active() || starting_) return false;
    if (!stopEvent_) stopEvent_ = ManualResetEvent();
    if (!finishEvent_) finishEvent_ = ManualResetEvent();
    ResetEvent(stopEvent_.Get());
    ResetEvent(finishEvent_.Get());
    stopAsked_ = false;
    finishAsked_ = false;
    ClearScriptStop();
    // What the run needs from the settings is copied here, on the window thread, once.
    ConvertSettings settings = ConvertSettings::FromConfig();
    settings.stopEvent = stopEvent_.Get();
    if (customPreset_) settings.UseCustomPreset(*customPreset_);
    HANDLE finish = finishEvent_.Get();
    starting_ = startThread_([settings, finish] { ConvertCoordinator(nullptr, settings, finish); });
    return starting_;
}

void BatchSession::StopNow() {
    if ((!summary_.Active() && !starting_) || stopAsked_) return;
    stopAsked_ = true;
    // A suspended converter cannot be ended cleanly: it is let go first.
    if (summary_.phase == RunPhase::kPaused) Resume();
    SetEvent(stopEvent_.Get());
    // A script that loops for ever holds the workers; it is cut off at once, never waited for.
    RequestScriptStop();
    if (summary_.Active()) SetPhase(RunPhase::kStopping);
}

void BatchSession::StopAfterCurrent() {
    if ((!summary_.Active() && !starting_) || stopAsked_ || finishAsked_) return;
    finishAsked_ = true;
    SetEvent(finishEvent_.Get());
    if (summary_.phase == RunPhase::kPaused) {
        phaseBeforePause_ = RunPhase::kFinishing;
    } else if (summary_.Active()) {
        SetPhase(RunPhase::kFinishing);
    }
}

void BatchSession::Pause() {
    if (summary_.phase != RunPhase::kConverting && summary_.phase != RunPhase::kFinishing) return;
    phaseBeforePause_ = summary_.phase;
    pausedSinceMs_ = GetTickCount64();
    if (environment_.pauseConverters) environment_.pauseConverters();
    SetPhase(RunPhase::kPaused);
}

void BatchSession::Resume() {
    if (summary_.phase != RunPhase::kPaused) return;
    pausedTotalMs_ += GetTickCount64() - pausedSinceMs_;
    if (environment_.resumeConverters) environment_.resumeConverters();
    SetPhase(phaseBeforePause_);
}

int BatchSession::ConvertAgain(const std::vector<MediaItem*>& items) {
    std::vector<MediaItem*> again;
    for (MediaItem* item : items) {
        if (item && item->queueState != QueueState::kClaimed) again.push_back(item);
    }
    const int requeued = RequeueItems(again);
    if (requeued == 0) return 0;
    for (MediaItem* item : again) observer_.ItemChanged(*item, ItemRunState::kWaiting, -1, std::string());
    return requeued;
}

namespace {

bool WaitsForRetry(const MediaItem* row) {
    return row && row->convertOutcome == ConvertOutcome::kFailed && row->queueState == QueueState::kPassed;
}

}  // namespace

int BatchSession::RetryFailed() {
    std::vector<MediaItem*> failed;
    {
        auto list = LockItemList();
        for (MediaItem* row : list->rows) {
            if (WaitsForRetry(row)) failed.push_back(row);
        }
    }
    return ConvertAgain(failed);
}

bool BatchSession::HasFailedRows() const {
    auto list = LockItemList();
    return std::any_of(list->rows.begin(), list->rows.end(), WaitsForRetry);
}

void BatchSession::OnRunBegin() {
    starting_ = false;
    ResetNextRow();
    summary_ = RunSummary();
    progress_.Begin(0);
    startMs_ = GetTickCount64();
    pausedTotalMs_ = 0;
    endedSeconds_ = 0;
    if (environment_.keepAwake) environment_.keepAwake(true);
    UpdateProgress();
    SetPhase(stopAsked_ ? RunPhase::kStopping : finishAsked_ ? RunPhase::kFinishing : RunPhase::kConverting);
}

void BatchSession::OnItemBegin(MediaItem* item) {
    if (!item || !summary_.Active()) return;
    progress_.ItemBegan(item, ItemDurationSeconds(*item));
    observer_.ItemChanged(*item, ItemRunState::kConverting, -1, std::string());
}

void BatchSession::OnItemProgress(WPARAM percent, MediaItem* item) {
    if (!item) return;
    const int shown = percent > 100 ? 100 : static_cast<int>(percent);
    progress_.ItemProgress(item, shown);
    observer_.ItemChanged(*item, ItemRunState::kConverting, shown, std::string());
}

void BatchSession::OnItemEnd(MediaItem* item) {
    if (!item || !summary_.Active()) return;
    const ConvertOutcome outcome = item->convertOutcome;
    progress_.ItemEnded(item, outcome == ConvertOutcome::kFailed);
    endedSeconds_ += ItemDurationSeconds(*item);
    if (outcome == ConvertOutcome::kSucceeded) ++summary_.succeeded;
    if (outcome == ConvertOutcome::kFailed) ++summary_.failed;
    if (outcome == ConvertOutcome::kStopped) ++summary_.stopped;
    if (outcome == ConvertOutcome::kSkipped) ++summary_.skipped;
    observer_.ItemChanged(*item, EndStateOf(outcome), -1, item->convertFailureText);
}

void BatchSession::OnRunEnd() {
    starting_ = false;
    if (summary_.phase == RunPhase::kPaused) Resume();
    summary_.elapsedSeconds = static_cast<double>(RunClockMs() / 1000);
    summary_.endedByStop = stopAsked_ || finishAsked_;
    // Rows a stop cut off are not converted either; failed ones are counted as failed.
    summary_.notConverted = WaitingRowCount() - summary_.failed;
    if (summary_.notConverted < 0) summary_.notConverted = 0;
    summary_.phase = RunPhase::kIdle;
    stopAsked_ = false;
    finishAsked_ = false;
    if (environment_.keepAwake) environment_.keepAwake(false);
    observer_.RunChanged(summary_);
    observer_.ShowStatus(summary_.StatusText());
    observer_.RunEnded(summary_);
}

void BatchSession::Tick() {
    if (!summary_.Active()) return;
    UpdateProgress();
    observer_.RunProgressed(summary_);
}

void BatchSession::SetPhase(RunPhase phase) {
    if (summary_.phase == phase) return;
    summary_.phase = phase;
    observer_.RunChanged(summary_);
}

ULONGLONG BatchSession::RunClockMs() const {
    const ULONGLONG now = summary_.phase == RunPhase::kPaused ? pausedSinceMs_ : GetTickCount64();
    const ULONGLONG ran = now > startMs_ ? now - startMs_ : 0;
    return ran > pausedTotalMs_ ? ran - pausedTotalMs_ : 0;
}

void BatchSession::UpdateProgress() {
    // The run's files: those that ended in it and those still waiting or converting. Rows
    // converted by an earlier run are not this run's work.
    int files = summary_.succeeded + summary_.failed + summary_.stopped + summary_.skipped;
    double seconds = endedSeconds_;
    int withoutLength = 0;
    {
        auto list = LockItemList();
        for (const MediaItem* row : list->rows) {
            if (!row || (row->queueState != QueueState::kWaiting && row->queueState != QueueState::kClaimed)) continue;
            ++files;
            const double length = ItemDurationSeconds(*row);
            seconds += length;
            if (length <= 0) ++withoutLength;
        }
    }
    summary_.progress = ComputeBatchProgress(progress_.Counts(files, seconds, RunClockMs(), withoutLength));
}
