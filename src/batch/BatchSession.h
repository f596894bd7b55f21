// The run's and the imports' state, on the window thread, between the engine and the window:
// it decodes what the import and conversion threads report, makes the engine's calls that go
// with each report, and tells the window (a BatchObserver) what to show. The window owns no
// run state; the engine tests drive this same layer, so no rule lives twice.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BatchObserver.h"
#include "ItemList.h"
#include "RunEnvironment.h"
#include "RunProgress.h"
#include "UniqueHandle.h"

struct CustomPreset;
struct EncParamInfo;

class BatchSession {
public:
    // Starts a background thread the caller owns and joins; false when it could not start.
    using ThreadStarter = std::function<bool(std::function<void()>)>;

    BatchSession(BatchObserver& observer, ThreadStarter startThread, RunEnvironment environment = {});
    BatchSession(const BatchSession&) = delete;
    BatchSession& operator=(const BatchSession&) = delete;
    ~BatchSession();

    // A report from a background thread (UM_IMPORT_*, UM_CONVERT_*): handled, true; any other
    // message, false.
    bool HandleReport(UINT message, WPARAM wParam, LPARAM lParam);

    // Imports.
    // Starts an import of the paths; a clear from now on cancels it, however late its thread starts.
    bool StartImport(std::vector<std::string> paths);
    int RunningImports() const { return runningImports_; }
    // The item's row goes at the end of the list and, unless told otherwise, its probe is queued.
    // The row's index, or -1 when the item was removed or cleared while its message was on its way.
    int AddRow(MediaItem* item, bool probe = true);
    // The chosen preset, for the rows and the next run; custom: the person's own preset that
    // preset is the record of, else null.
    void ChoosePreset(const EncParamInfo& preset, const CustomPreset* custom = nullptr);

    // Runs.
    // How many rows a Start converts: waiting, failed or stopped ones; converted rows stay.
    int RowsToConvert() const;
    // Starts a run of the waiting rows. False when one runs already or its thread cannot start.
    bool Start();
    // Ends the conversions under way and starts no new one; the run then ends as usual.
    void StopNow();
    // Lets the conversions under way finish and starts no new one.
    void StopAfterCurrent();
    void Pause();
    void Resume();
    // The items wait to be converted again (a run still claiming takes them). Returns how many.
    int ConvertAgain(const std::vector<MediaItem*>& items);
    // Every failed row waits again. Returns how many.
    int RetryFailed();
    // Whether some row's last conversion failed and waits for a retry.
    bool HasFailedRows() const;
    // The run's progress now: the window's clock calls it while a run lasts.
    void Tick();
    const RunSummary& Summary() const { return summary_; }

private:
    void OnImportBegin();
    void OnImportEnd();
    void OnRunBegin();
    void OnRunEnd();
    void OnItemBegin(MediaItem* item);
    void OnItemProgress(WPARAM percent, MediaItem* item);
    void OnItemEnd(MediaItem* item);
    void SetPhase(RunPhase phase);
    ULONGLONG RunClockMs() const;
    void UpdateProgress();

    BatchObserver& observer_;
    ThreadStarter startThread_;
    RunEnvironment environment_;
    std::shared_ptr<const CustomPreset> customPreset_;  // the person's preset chosen, or null

    int runningImports_ = 0;                    // the add-files buttons come back when the last import ends
    ImportTicket lastImportTicket_ = ~ImportTicket(0);  // the latest import started

    RunSummary summary_;
    bool starting_ = false;     // asked for, its begin message not yet here
    bool stopAsked_ = false;    // stop now, asked before or during the run
    bool finishAsked_ = false;  // stop after the current files
    RunPhase phaseBeforePause_ = RunPhase::kConverting;
    UniqueHandle stopEvent_;
    UniqueHandle finishEvent_;
    RunProgress progress_;
    ULONGLONG startMs_ = 0;
    ULONGLONG pausedSinceMs_ = 0;
    ULONGLONG pausedTotalMs_ = 0;
    double endedSeconds_ = 0;  // media seconds of the items that have ended this run
};
